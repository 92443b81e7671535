// The line commands every peer's runner answers, as ours.cc does: "load URL" shows a page and
// answers "ok"; "run OP COUNT" runs an operation COUNT times and answers its samples in
// microseconds; "quit" ends; a failure answers "error".
import readline from 'node:readline';

// `load(url)` shows a page; each operation gets `timed(work)`, which times the work it is given.
export async function answerCommands(name, load, operations) {
  for await (const line of readline.createInterface({ input: process.stdin })) {
    const [command, argument, count] = line.split(' ');
    try {
      if (command === 'load') {
        await load(argument);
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
      console.error(`${name}: ${error.message}`);
      console.log('error');
    }
  }
}
