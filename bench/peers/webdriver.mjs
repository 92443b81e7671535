// WebKitWebDriver driving WebKitGTK's MiniBrowser, answering the same line commands as ours.cc.
import { spawn } from 'node:child_process';
import net from 'node:net';
import { setTimeout as sleep } from 'node:timers/promises';
import { answerCommands } from './commands.mjs';

const port = await new Promise((resolve) => {
  const probe = net.createServer().listen(0, '127.0.0.1', () => {
    const { port } = probe.address();
    probe.close(() => resolve(port));
  });
});
const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], { stdio: 'ignore' });
const root = `http://127.0.0.1:${port}`;

async function call(method, path, body) {
  const response = await fetch(root + path, {
    method, headers: { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const answer = await response.json();
  if (!response.ok) throw new Error(JSON.stringify(answer.value));
  return answer.value;
}

for (let tries = 0; ; ++tries) {
  try { await fetch(`${root}/status`); break; } catch (error) {
    if (tries > 100) throw error;
    await sleep(50);
  }
}
const minibrowser = process.env.MINIBROWSER ?? '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const { sessionId } = await call('POST', '/session', {
  capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: minibrowser, args: ['--automation'] } } },
});
const session = `/session/${sessionId}`;
const elementId = (value) => Object.values(value)[0];
const findLink = () => call('POST', `${session}/element`, { using: 'link text', value: 'link 150' });

const operations = {
  floor: async (timed) => timed(() => call('POST', `${session}/execute/sync`, { script: 'return 1', args: [] })),
  title: async (timed) => timed(() => call('GET', `${session}/title`)),
  attribute: async (timed) => {
    const link = elementId(await call('POST', `${session}/element`, { using: 'css selector', value: 'a' }));
    await timed(() => call('GET', `${session}/element/${link}/attribute/id`));
  },
  find: async (timed) => timed(async () => {
    const link = elementId(await findLink());
    await call('GET', `${session}/element/${link}/attribute/href`);
  }),
  attach_find_click: async (timed) => timed(async () => {
    const link = elementId(await findLink());
    await call('POST', `${session}/element/${link}/click`, {});
  }),
  snapshot: async (timed) => timed(() => call('POST', `${session}/elements`, { using: 'css selector', value: 'a' })),
  back: async (timed) => {
    const here = await call('GET', `${session}/url`);
    await call('POST', `${session}/url`, { url: new URL('b.html', here).href });
    await timed(() => call('POST', `${session}/back`, {}));
  },
};

try {
  await answerCommands('webdriver', (url) => call('POST', `${session}/url`, { url }), operations);
} finally {
  await call('DELETE', session).catch(() => {});
  driver.kill();
}
