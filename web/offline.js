// Keeps the site for use without a network: registers the site's service worker
// (service_worker.js), which keeps this release of the whole site in the browser from the first
// visit on. Not for a page opened from the disk (file://), which needs nothing kept and where a
// browser has no workers, nor where the browser offers none (an address that is not secure): the
// page then works as without it, online.
'use strict';
if ('serviceWorker' in navigator && location.protocol !== 'file:') {
  // After the page has loaded, so that the worker's fetching of the site does not slow it.
  window.addEventListener('load', () => {
    navigator.serviceWorker.register('service_worker.js').catch((error) => {
      console.warn('This page will not work offline: ' + error.message);
    });
  });
}
