// Playwright on Chromium, answering the same line commands as ours.cc.
import readline from 'node:readline';
import { execSync } from 'node:child_process';
import { chromium } from 'playwright-core';

const executablePath = process.env.CHROMIUM ?? execSync('command -v chromium').toString().trim();
const browser = await chromium.launch({
  executablePath,
  args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
         '--disable-sync', '--no-first-run'],
});
const page = await browser.newPage();

const operations = {
  floor: async (timed) => timed(() => page.evaluate('1')),
  title: async (timed) => timed(() => page.title()),
  attribute: async (timed) => {
    const link = await page.$('a');
    await timed(() => link.getAttribute('id'));
  },
  find: async (timed) => timed(() => page.getByText('link 150', { exact: true }).getAttribute('href')),
  attach_find_click: async (timed) => timed(() => page.getByText('link 150', { exact: true }).click()),
  snapshot: async (timed) => {
    let all = [];
    await timed(async () => { all = await page.$$('a'); });
    await Promise.all(all.map((handle) => handle.dispose()));
  },
  back: async (timed) => {
    await page.goto(new URL('b.html', page.url()).href);
    await timed(() => page.goBack());
  },
};

for await (const line of readline.createInterface({ input: process.stdin })) {
  const [command, argument, count] = line.split(' ');
  try {
    if (command === 'load') {
      await page.goto(argument);
      console.log('ok');
    } else if (command === 'run') {
      const samples = [];
      for (let i = 0; i < Number(count); ++i) {
        await operations[argument](async (work) => {
          const start = performance.now();
          await work();
          samples.push(((performance.now() - start) * 1000).toFixed(1));
        });
      }
      console.log(samples.join(' '));
    } else if (command === 'quit') {
      break;
    }
  } catch (error) {
    console.error(`playwright: ${error.message}`);
    console.log('error');
  }
}
await browser.close();
