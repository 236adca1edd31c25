// Milliseconds per call: warmed up first (so the optimising compiler has had its go), then the
// median of several timed rounds, which shrugs off the odd pause on a shared machine.
export function timePerOp(fn: () => void, roundMs = 100, rounds = 5): number {
  const round = () => {
    let n = 0;
    const start = performance.now();
    let elapsed = 0;
    while (elapsed < roundMs) {
      fn();
      n++;
      elapsed = performance.now() - start;
    }
    return elapsed / n;
  };
  round();
  const times: number[] = [];
  for (let i = 0; i < rounds; i++) times.push(round());
  times.sort((a, b) => a - b);
  return times[rounds >> 1];
}
