// The scripted answer of the chat benchmark: 2,000 frames that mix reasoning, tool calls and
// about 200 KB of Markdown with code, the same every run.

// A small deterministic generator, so every run streams the same text.
function random(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

const WORDS =
  '数据 结构 the page renders each frame 模型 回答 function returns a value 缓存 文件 请求 stream parses Markdown 组件 渲染 列表 error handling 测试 用例 build passes'.split(
    ' ',
  );

const CODE = {
  ts: (i) =>
    `export function step${i}(items: number[]): number {\n  let total = 0;\n  for (const item of items) {\n    if (item % 2 === 0) total += item * ${i};\n    else total -= item;\n  }\n  return total; // <div>${i}</div>\n}\n`,
  python: (i) =>
    `def step_${i}(items):\n    """Sum the even items."""\n    total = 0\n    for item in items:\n        if item % 2 == 0:\n            total += item * ${i}\n    return total\n`,
  rust: (i) =>
    `fn step_${i}(items: &[i64]) -> i64 {\n    items.iter().filter(|x| *x % 2 == 0).map(|x| x * ${i}).sum()\n}\n`,
  bash: (i) => `for f in src/*.ts; do\n  grep -n "step${i}" "$f" | head -n 5\ndone\n`,
};

function sentence(next, words) {
  const out = [];
  for (let i = 0; i < words; i++) out.push(WORDS[Math.floor(next() * WORDS.length)]);
  return out.join(' ');
}

// About `bytes` of Markdown: headings, paragraphs, lists, tables, quotes, code in four languages.
export function benchMarkdown(bytes = 200 * 1024) {
  const next = random(7);
  const parts = [];
  let size = 0;
  const languages = Object.keys(CODE);
  for (let i = 0; size < bytes; i++) {
    let part;
    switch (i % 6) {
      case 0:
        part = `## 第 ${i} 节 Section ${i}\n\n${sentence(next, 40)}，\`inline_${i}()\` 与 **粗体** 和 *斜体*。\n${sentence(next, 20)}\n\n`;
        break;
      case 1:
        part = `- ${sentence(next, 8)}\n- ${sentence(next, 10)}\n  - ${sentence(next, 6)}\n- [链接](https://example.com/${i})\n\n`;
        break;
      case 2: {
        const lang = languages[i % languages.length];
        part = '```' + lang + '\n' + CODE[lang](i) + '```\n\n';
        break;
      }
      case 3:
        part = `| 名称 | 值 | 说明 |\n| --- | ---: | --- |\n| a${i} | ${i * 3} | ${sentence(next, 4)} |\n| b${i} | ${i * 7} | ${sentence(next, 5)} |\n\n`;
        break;
      case 4:
        part = `> ${sentence(next, 18)}\n\n1. ${sentence(next, 6)}\n2. ${sentence(next, 7)}\n\n`;
        break;
      default:
        part = `${sentence(next, 60)}\n\n`;
    }
    parts.push(part);
    size += Buffer.byteLength(part);
  }
  return parts.join('');
}

function chunks(text, count) {
  const cut = (i) => Math.floor((i * text.length) / count);
  return Array.from({ length: count }, (_, i) => text.slice(cut(i), cut(i + 1)));
}

// The frames: reasoning first, then answer text with tool calls between its pieces, then "done"
// and "[DONE]" (the two closing frames are not counted in `total`).
export function benchFrames({ total = 2000, toolCalls = 20, thinkFrames = 200 } = {}) {
  const markdown = benchMarkdown();
  const next = random(11);
  const thinking = Array.from({ length: thinkFrames }, () => sentence(next, 6) + ' ');
  // each tool call: one frame opening it and two with its result
  const actionFrames = toolCalls * 3;
  const text = chunks(markdown, total - thinkFrames - actionFrames);
  const frames = thinking.map((t) => ({ type: 'THINK', text: t }));
  const gap = Math.floor(text.length / toolCalls);
  text.forEach((piece, index) => {
    if (index % gap === 0 && index / gap < toolCalls) {
      const call = index / gap;
      frames.push({ type: 'ACTION', toolName: 'read_file', args: { path: `src/step${call}.ts` } });
      frames.push({ type: 'ACTION', text: `读取 src/step${call}.ts:\n` });
      frames.push({ type: 'ACTION', text: '```ts\n' + CODE.ts(call) + '```\n' });
    }
    frames.push({ type: 'TEXT', text: piece });
  });
  frames.push({ type: 'done', modelName: 'bench-model', totalTokens: 51200, elapsedMs: 9000 });
  frames.push('[DONE]');
  return { frames, markdown };
}
