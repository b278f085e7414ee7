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
  // Time the page's own animation-frame work takes, per frame (for the trace).
  const nativeFrame = window.requestAnimationFrame.bind(window);
  bench.work = new Map();
  bench.layout = new Map();
  window.requestAnimationFrame = (callback) =>
    nativeFrame((time) => {
      const started = performance.now();
      try {
        callback(time);
      } finally {
        bench.work.set(time, (bench.work.get(time) ?? 0) + performance.now() - started);
        if (bench.measureLayout) {
          const before = performance.now();
          void document.body.offsetHeight;
          bench.layout.set(time, (bench.layout.get(time) ?? 0) + performance.now() - before);
        }
      }
    });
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
  // For the trace: what a frame changed in the list, by the kind of the element added or taken
  // out at the top of a change (a piece's paragraphs, code blocks, tables...).
  const changes = { added: {}, removed: 0, text: 0 };
  const kind = (node) =>
    node.nodeType !== 1
      ? 'text'
      : node.matches('.code-block-wrapper, pre, [class*="language-"]')
        ? 'code'
        : node.tagName.toLowerCase();
  const watchChanges = () => {
    const list = document.querySelector('.chat-messages-content');
    if (!list || bench.changes || !bench.traceChanges) return;
    bench.changes = new MutationObserver((records) => note(records));
    bench.changes.observe(list, { childList: true, subtree: true, characterData: true });
  };
  const note = (records) => {
    for (const record of records) {
      if (record.type === 'characterData') changes.text += 1;
      for (const node of record.addedNodes) {
        const k = kind(node);
        changes.added[k] = (changes.added[k] ?? 0) + 1;
      }
      changes.removed += record.removedNodes.length;
    }
  };
  bench.watchStream = (expected, lastMark) => {
    bench.lastMark = lastMark;
    watchChanges();
    const tick = (time) => {
      if (bench.first !== null) {
        bench.ticks.push(time);
        const answers = document.querySelectorAll(
          '.chat-messages .message.assistant:not(.loading)',
        );
        const answer = answers[answers.length - 1]?.querySelector('.text-item');
        const list = document.querySelector('.chat-messages');
        const last = bench.trace?.at(-1);
        if (last) {
          if (bench.changes) note(bench.changes.takeRecords());
          last.push(
            Math.round(bench.work.get(last[3]) ?? 0),
            Math.round(bench.layout.get(last[3]) ?? 0),
            // after the frame: where the list is scrolled and how tall it is
            list ? Math.round(list.scrollTop) : -1,
            list ? list.scrollHeight : -1,
            { ...changes.added },
            changes.removed,
            changes.text,
          );
        }
        changes.added = {};
        changes.removed = 0;
        changes.text = 0;
        (bench.trace ??= []).push([
          Math.round(time),
          bench.arrived,
          answer ? answer.childElementCount : -1,
          time,
        ]);
      }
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
      bench.staticWork = [...bench.work.entries()]
        .filter(([t]) => t >= bench.staticStart)
        .reduce((a, [, w]) => a + w, 0);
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
