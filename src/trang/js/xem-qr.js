// Draws, beside the configuration text of the view page, the QR code of
// exactly that text (UTF-8 bytes), for the WireGuard app of a phone. The
// QR box and its caption stay hidden unless the code was drawn.
(function () {
  'use strict';
  var nguon = document.querySelector('.canh .ma');
  var khung = document.getElementById('qr');
  if (!nguon || !khung || typeof qrcode !== 'function') return;
  qrcode.stringToBytes = qrcode.stringToBytesFuncs['UTF-8'];
  // Version chosen by length; level M survives a screen's glare and moire.
  var qr = qrcode(0, 'M');
  qr.addData(nguon.textContent, 'Byte');
  qr.make();
  // Whole pixels a module, as many as fit in 330 px (5 for an ordinary
  // configuration, never under 3), on a white border of four modules as
  // scanners expect.
  var o = Math.max(3, Math.floor(330 / (qr.getModuleCount() + 8)));
  khung.innerHTML = qr.createSvgTag({ cellSize: o, margin: 4 * o });
  document.getElementById('qr-o').hidden = false;
})();
