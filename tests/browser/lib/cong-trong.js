// Picks a free loopback port, writes it into the configuration file's
// "dia_chi_web" and prints it. Usage: node cong-trong.js path/to/rededo.json
'use strict';
const fs = require('node:fs');
const net = require('node:net');

const file = process.argv[2];
const srv = net.createServer();
srv.listen(0, '127.0.0.1', () => {
  const { port } = srv.address();
  srv.close(() => {
    const cfg = JSON.parse(fs.readFileSync(file, 'utf8'));
    cfg.dia_chi_web = `127.0.0.1:${port}`;
    fs.writeFileSync(file, JSON.stringify(cfg, null, 2) + '\n');
    process.stdout.write(`${port}\n`);
  });
});
