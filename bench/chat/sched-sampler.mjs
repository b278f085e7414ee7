// Diagnosis (WH_BENCH_SCHED): samples the scheduler's figures of the given threads about every
// millisecond, so a frame's time can be split into running, waiting for a core and sleeping.
// Each sample: [wall ms since the epoch, then per thread its run ns and run-queue wait ns].
import { readFileSync } from 'node:fs';
import { parentPort, workerData } from 'node:worker_threads';

const { threads } = workerData;
const stop = new Int32Array(new SharedArrayBuffer(4));
parentPort.postMessage({ stop });
const samples = [];
while (Atomics.load(stop, 0) === 0) {
  const row = [performance.timeOrigin + performance.now()];
  for (const { path } of threads) {
    try {
      const [run, wait] = readFileSync(path, 'utf8').split(' ');
      row.push(Number(run), Number(wait));
    } catch {
      row.push(0, 0);
    }
  }
  samples.push(row);
  Atomics.wait(stop, 0, 0, 1);
}
parentPort.postMessage({ samples });
