// The least a program can do and still give pwcalc's output for the input "1": read the input to
// its end, then write the same bytes pwcalc writes (CP866, CR LF) in one write. Linked
// statically; the yardstick of whole_process.sh.
#include <unistd.h>

static const char kOutput[] =
    "y=a+a/(a+1)+2.5x\r\n"
    "\242\242\245\244\250\342\245\r\n"
    "x= \217\340\250 x>=-2 a=3.5x\r\n"
    "\202\353\347\250\341\253\245\255\250\245 \257\340\256\250\341\345\256\244\250\342 \257\256 "
    "\344\256\340\254\343\253\245\r\n"
    "y=6x+3.5x/(3.5x+1)\r\n"
    "y=6.7778\r\n";

int main(void) {
  char input[128];
  while (read(0, input, sizeof input) > 0) {
  }
  return write(1, kOutput, sizeof kOutput - 1) == (ssize_t)(sizeof kOutput - 1) ? 0 : 1;
}
