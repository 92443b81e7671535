// Runs the same operations on the same pages through our library, Playwright on Chromium and
// WebKitWebDriver, interleaved in one run, and prints their medians side by side.
//   node peers.mjs OURS-BINARY [ROUNDS]
import { spawn } from 'node:child_process';
import readline from 'node:readline';
import { fileURLToPath } from 'node:url';
import { serve } from './pages.mjs';

const here = fileURLToPath(new URL('.', import.meta.url));
const [ours, rounds = '5'] = process.argv.slice(2);
if (!ours) {
  console.error('usage: node peers.mjs OURS-BINARY [ROUNDS]');
  process.exit(2);
}
const peers = {
  ours: [ours],
  playwright: [process.execPath, `${here}playwright.mjs`],
  webdriver: [process.execPath, `${here}webdriver.mjs`],
};
// Each operation, the page it runs on and how many samples one turn takes.
const operations = [
  ['floor', 'floor.html', 50], ['title', 'links.html', 50], ['attribute', 'links.html', 50],
  ['find', 'links.html', 20], ['attach_find_click', 'links.html', 20],
  ['snapshot', 'elements.html', 10], ['back', 'a.html', 5],
];

// A runner process that answers one line per command line.
function start(name) {
  const [command, ...args] = peers[name];
  const child = spawn(command, args, { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = readline.createInterface({ input: child.stdout })[Symbol.asyncIterator]();
  return {
    async ask(line) {
      child.stdin.write(`${line}\n`);
      const { value, done } = await lines.next();
      if (done || value === 'error') throw new Error(`${name}: "${line}" failed`);
      return value;
    },
    close() {
      child.stdin.end('quit\n');
      return new Promise((resolve) => child.on('exit', resolve));
    },
  };
}

const shuffled = (items) => items.map((item) => [Math.random(), item]).sort((a, b) => a[0] - b[0]).map(([, item]) => item);
const median = (samples) => {
  const sorted = [...samples].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor(sorted.length / 2)] : NaN;
};

const { server, base } = await serve();
const samples = {};
const record = (peer, operation, values) => ((samples[operation] ??= {})[peer] ??= []).push(...values);

// Start-up: a new process, its browser and the first page shown.
for (let round = 0; round < 3; ++round) {
  for (const name of shuffled(Object.keys(peers))) {
    const begin = performance.now();
    const runner = start(name);
    await runner.ask(`load ${base}/floor.html`);
    record(name, 'start-up', [(performance.now() - begin) * 1000]);
    await runner.close();
  }
}

const runners = Object.fromEntries(Object.keys(peers).map((name) => [name, start(name)]));
for (let round = 0; round < Number(rounds); ++round) {
  for (const [operation, page, count] of shuffled(operations)) {
    for (const name of shuffled(Object.keys(peers))) {
      await runners[name].ask(`load ${base}/${page}`);
      record(name, operation, (await runners[name].ask(`run ${operation} ${count}`)).trim().split(' ').map(Number));
    }
  }
}
await Promise.all(Object.values(runners).map((runner) => runner.close()));
server.close();

const ms = (us) => (us / 1000).toFixed(us < 10000 ? 3 : 1).padStart(9);
console.log(`medians in ms, ${rounds} rounds, peers interleaved`);
console.log(`${'operation'.padEnd(18)}${'ours'.padStart(9)}${'playwright'.padStart(12)}${'webdriver'.padStart(11)}   peer / ours`);
for (const operation of ['start-up', ...operations.map(([name]) => name)]) {
  const [o, p, w] = ['ours', 'playwright', 'webdriver'].map((name) => median(samples[operation][name]));
  console.log(`${operation.padEnd(18)}${ms(o)}${ms(p).padStart(12)}${ms(w).padStart(11)}   ${(p / o).toFixed(1)}x ${(w / o).toFixed(1)}x`);
}
