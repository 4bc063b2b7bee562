// Draws the QR code of the otpauth URL on the account page, for an
// authenticator app to scan. The box stays hidden unless the code was drawn.
(function () {
  'use strict';
  var khung = document.getElementById('qr');
  if (!khung || typeof qrcode !== 'function') return;
  var qr = qrcode(0, 'M');
  qr.addData(khung.getAttribute('data-url'), 'Byte');
  qr.make();
  var o = Math.max(3, Math.floor(240 / (qr.getModuleCount() + 8)));
  khung.innerHTML = qr.createSvgTag({ cellSize: o, margin: 4 * o });
  document.getElementById('qr-o').hidden = false;
})();
