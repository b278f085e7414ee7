// Injected into the page before the benchmark's message is sent (WebDriver execute/sync).
// Timestamps every frame of the chat socket on arrival, every animation frame, and the frame
// in which the finished answer is on screen.
(() => {
  const bench = {
    first: null,
    last: null,
    arrived: 0,
    ticks: [],
    doneAt: null,
    paintedAt: null,
    staticStart: null,
    staticDoneAt: null,
    staticPaintedAt: null,
    staticTicks: [],
  };
  window.__chatBench = bench;
  const Native = window.WebSocket;
  window.WebSocket = class extends Native {
    constructor(url, protocols) {
      super(url, protocols);
      if (!String(url).includes('sessionId=')) return;
      // registered before the page's own handler, so this sees the arrival first
      this.addEventListener('message', () => {
        const now = performance.now();
        if (bench.first === null) bench.first = now;
        bench.last = now;
        bench.arrived += 1;
      });
    }
  };
  // The answer is drawn when it has its metadata line and its last piece (which holds
  // `bench.lastMark`) is drawn: a long answer's pieces may be drawn over several frames.
  const finished = () => {
    const answers = document.querySelectorAll('.chat-messages .message.assistant:not(.loading)');
    const answer = answers[answers.length - 1];
    const text = answer?.querySelector('.text-item');
    return (
      !!text &&
      !document.querySelector('.chat-messages .message.loading') &&
      !!answer.querySelector('.message-metadata') &&
      !!text.lastElementChild?.textContent.includes(bench.lastMark)
    );
  };
  // From the first frame's arrival to the frame after the one that shows the finished answer.
  bench.watchStream = (expected, lastMark) => {
    bench.lastMark = lastMark;
    const tick = (time) => {
      if (bench.first !== null) bench.ticks.push(time);
      if (bench.doneAt !== null) {
        bench.paintedAt = time;
        return;
      }
      if (bench.arrived >= expected && finished()) bench.doneAt = time;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  };
  // The static case: from the press that opens the stored conversation to the frame after the
  // one that shows its answer.
  bench.watchStatic = () => {
    bench.staticStart = performance.now();
    const tick = (time) => {
      bench.staticTicks.push(time);
      if (bench.staticDoneAt !== null) {
        bench.staticPaintedAt = time;
        return;
      }
      if (finished()) bench.staticDoneAt = time;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  };
})();
