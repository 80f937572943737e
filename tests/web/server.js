'use strict';
// A static file server for one build folder on the loopback interface, for the browser tests and the
// benchmark. It can go away and come back on the same port (the network switched off and on), and can
// pretend to be a newer build of the same files (a changed service worker and page).
const http = require('http');
const fs = require('fs');
const path = require('path');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json', '.json': 'application/json', '.svg': 'image/svg+xml',
};

class StaticServer {
  constructor(root) {
    this.root = path.resolve(root);
    this.port = 0;
    this.requests = [];   // paths asked for, in order
    this.newerBuild = ''; // when set, index.html and sw.js read as a build of this name
    this.sockets = new Set();
    this.server = null;
  }

  body(rel) {
    let data = fs.readFileSync(path.join(this.root, rel));
    if (this.newerBuild && (rel === 'index.html' || rel === 'sw.js')) {
      const marker = rel === 'index.html'
        ? `\n<!-- build ${this.newerBuild} -->\n` : `\n// build ${this.newerBuild}\n`;
      data = Buffer.concat([data, Buffer.from(marker)]);
      if (rel === 'sw.js') data = Buffer.from(data.toString().replace(/const VERSION = '([^']*)'/, `const VERSION = '$1-${this.newerBuild}'`));
    }
    return data;
  }

  handle(req, res) {
    let rel;
    try {
      rel = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname).replace(/^\/+/, '');
    } catch (e) {
      res.writeHead(400).end();
      return;
    }
    if (rel === '') rel = 'index.html';
    this.requests.push(rel);
    const file = path.resolve(this.root, rel);
    if ((req.method !== 'GET' && req.method !== 'HEAD') || !file.startsWith(this.root + path.sep) ||
        !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
      return;
    }
    const data = this.body(rel);
    res.writeHead(200, {
      'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
      'Content-Length': data.length,
      'Cache-Control': 'no-cache',
    });
    res.end(req.method === 'HEAD' ? undefined : data);
  }

  start() {
    return new Promise((resolve, reject) => {
      this.server = http.createServer((req, res) => this.handle(req, res));
      this.server.on('connection', (s) => { this.sockets.add(s); s.on('close', () => this.sockets.delete(s)); });
      this.server.once('error', reject);
      this.server.listen(this.port, '127.0.0.1', () => {
        this.port = this.server.address().port;
        resolve(`http://127.0.0.1:${this.port}/`);
      });
    });
  }

  stop() {
    return new Promise((resolve) => {
      if (!this.server) return resolve();
      for (const s of this.sockets) s.destroy();
      this.server.close(() => resolve());
      this.server = null;
    });
  }
}

module.exports = { StaticServer };
