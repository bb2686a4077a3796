// Appended to each program's .js: under Node.js the program runs at once, as a console program
// does; a web page loads the same file and starts the program itself (web/console.js).
if (typeof module === 'object' && typeof require === 'function' && require.main === module) {
  module.exports();
}
