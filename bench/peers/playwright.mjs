// Playwright on Chromium, answering the same line commands as ours.cc.
import { execSync } from 'node:child_process';
import { chromium } from 'playwright-core';
import { answerCommands } from './commands.mjs';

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

await answerCommands('playwright', (url) => page.goto(url), operations);
await browser.close();
