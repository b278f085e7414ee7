import { useEffect, useState } from 'react';
import type { ChatTheme } from './chatTheme';
import { FullMarkdown } from './markdown';

// One of every kind of piece an answer holds, code in the usual languages included.
const SAMPLE = [
  '## 标题 Heading',
  '段落 text，`inline()` 与 **粗体** 和 *斜体*，[链接](https://example.com)。\n第二行',
  '- 列表 item\n  - 嵌套 nested\n- [ ] 任务 task\n- [x] 完成 done',
  '1. 第一 first\n2. 第二 second',
  '> 引用 quote',
  '| 名称 | 值 |\n| --- | ---: |\n| a | 1 |',
  '```ts\nconst a: number[] = [1, 2].map((x) => x * 2); // 注释\n```',
  '```python\ndef f(x: int) -> int:\n    return sum(i for i in range(x))\n```',
  '```rust\nfn f(v: &[i64]) -> i64 { v.iter().sum() }\n```',
  '```bash\nnpm run build && echo "完成" | grep -v x\n```',
].join('\n\n');

let warmed = false;

// The first answer of a session would otherwise be drawn by code the engine has not run yet
// and with fonts not yet looked up: its first frames took twice as long as the later ones.
// Once per page, when the page is idle, a sample answer is drawn out of sight and removed.
export function ChatWarmup({ theme }: { theme: ChatTheme }) {
  const [drawing, setDrawing] = useState(false);

  useEffect(() => {
    if (warmed) return;
    const start = () => setDrawing(true);
    if (typeof window.requestIdleCallback === 'function') {
      const handle = window.requestIdleCallback(start);
      return () => window.cancelIdleCallback(handle);
    }
    const timer = setTimeout(start, 200);
    return () => clearTimeout(timer);
  }, []);

  useEffect(() => {
    if (!drawing) return;
    warmed = true;
    // laid out in the frame after it was drawn, removed in the one after that
    let frame = requestAnimationFrame(() => {
      frame = requestAnimationFrame(() => setDrawing(false));
    });
    return () => cancelAnimationFrame(frame);
  }, [drawing]);

  if (!drawing) return null;
  return (
    <div className="chat-warmup message-text" aria-hidden="true">
      <FullMarkdown text={SAMPLE} theme={theme} />
    </div>
  );
}
