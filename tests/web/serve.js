// A static file server on a free port of 127.0.0.1 for the page's folder, as
// a good host serves it: the content types a browser needs (the module as
// application/wasm), the files named by their content kept for ever and the
// others checked each time, the build's brotli or gzip copy where the browser
// takes it. It counts the requests, can serve another folder (a newer build)
// at the same address, and can stop, to take the page offline. pageMaxAgeS:
// the page itself kept fresh that long, as some hosts send it.
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const path = require('path');

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8',
};
// A name with its content's hash in it: pulvaneta.0123456789ab.js.
const kHashedName = /\.[0-9a-f]{12}\.[a-z]+$/;
const kEncodings = [['br', '.br'], ['gzip', '.gz']];

function serveFolder(folder, {pageMaxAgeS = 0} = {}) {
  let root = path.resolve(folder);
  const requests = [];
  const server = http.createServer((request, response) => {
    let name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const asked = name;
    const answer = (status) => requests.push({path: asked, status});
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep)) {
      answer(403);
      response.writeHead(403).end();
      return;
    }
    const accepted = request.headers['accept-encoding'] || '';
    const encoding = kEncodings.find(([token, suffix]) =>
      accepted.includes(token) && fs.existsSync(file + suffix));
    fs.readFile(encoding ? file + encoding[1] : file, (error, data) => {
      if (error) {
        answer(404);
        response.writeHead(404, {'Content-Type': 'text/plain'}).end('not found');
        return;
      }
      const isPage = path.basename(file) === 'index.html';
      let caching = kHashedName.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache';
      if (isPage && pageMaxAgeS > 0) caching = `max-age=${pageMaxAgeS}`;
      const tag = '"' + crypto.createHash('sha1').update(data).digest('hex') + '"';
      const headers = {
        'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': caching,
        'ETag': tag,
        'Vary': 'Accept-Encoding',
      };
      if (request.headers['if-none-match'] === tag) {
        answer(304);
        response.writeHead(304, headers).end();
        return;
      }
      if (encoding) headers['Content-Encoding'] = encoding[0];
      headers['Content-Length'] = data.length;
      answer(200);
      response.writeHead(200, headers);
      response.end(data);
    });
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      const {port} = server.address();
      resolve({
        url: `http://127.0.0.1:${port}/`,
        // What was asked for since the start, in order: the path and the
        // status of the answer.
        requests,
        serve: (other) => { root = path.resolve(other); },
        stop: () => new Promise((done) => {
          server.close(done);
          server.closeAllConnections();
        }),
      });
    });
  });
}

module.exports = {serveFolder};
