// The fixture pages every peer drives, served on loopback.
import http from 'node:http';

const links = (n) =>
  Array.from({ length: n }, (_, i) => `<a id="l${i}" href="#${i}" onclick="return false">link ${i}</a>`).join(' ');

export const pages = {
  '/floor.html': '<!DOCTYPE html><title>floor</title>',
  '/links.html': `<!DOCTYPE html><title>links</title><body>${links(200)}`,
  '/elements.html': `<!DOCTYPE html><title>elements</title><body>${links(1000)}`,
  '/a.html': '<!DOCTYPE html><title>a</title><body><a href="b.html">b</a>',
  '/b.html':
    '<!DOCTYPE html><title>b</title><body><a href="javascript:history.go(-1);">back</a>',
};

export function serve() {
  const server = http.createServer((request, response) => {
    const page = pages[new URL(request.url, 'http://x').pathname];
    response.writeHead(page ? 200 : 404, { 'Content-Type': 'text/html; charset=utf-8' });
    response.end(page ?? 'not found');
  });
  return new Promise((resolve) =>
    server.listen(0, '127.0.0.1', () => resolve({ server, base: `http://127.0.0.1:${server.address().port}` })));
}
