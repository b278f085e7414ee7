// What the services answer when the page runs in a plain browser, without the shell.
import type { TreeNode } from '../types/fileTree';
import type { CommitInfo, GitStatus } from '../types/git';
import { baseName } from './workspacePaths';

export const SAMPLE_ROOT = '/mock-project';

const file = (path: string): TreeNode => ({
  name: baseName(path),
  path,
  isDir: false,
});
const folder = (path: string, children: TreeNode[]): TreeNode => ({
  ...file(path),
  isDir: true,
  children,
});

export const sampleTree: TreeNode[] = [
  folder(`${SAMPLE_ROOT}/src`, [
    folder(`${SAMPLE_ROOT}/src/components`, [
      file(`${SAMPLE_ROOT}/src/components/App.tsx`),
      file(`${SAMPLE_ROOT}/src/components/Header.tsx`),
    ]),
    file(`${SAMPLE_ROOT}/src/main.tsx`),
    file(`${SAMPLE_ROOT}/src/index.css`),
  ]),
  file(`${SAMPLE_ROOT}/package.json`),
  file(`${SAMPLE_ROOT}/README.md`),
];

const SAMPLE_TEXTS: [string, string][] = [
  [
    `${SAMPLE_ROOT}/src/components/App.tsx`,
    'import Header from \'./Header\';\n\nexport default function App() {\n  return <Header title="Mock" />;\n}\n',
  ],
  [
    `${SAMPLE_ROOT}/src/components/Header.tsx`,
    'export default function Header({ title }: { title: string }) {\n  return <h1>{title}</h1>;\n}\n',
  ],
  [
    `${SAMPLE_ROOT}/src/main.tsx`,
    "import { createRoot } from 'react-dom/client';\nimport App from './components/App';\n\ncreateRoot(document.getElementById('root')!).render(<App />);\n",
  ],
  [`${SAMPLE_ROOT}/src/index.css`, 'body {\n  margin: 0;\n}\n'],
  [
    `${SAMPLE_ROOT}/package.json`,
    '{\n  "name": "mock-project",\n  "version": "0.0.1",\n  "private": true\n}\n',
  ],
  [`${SAMPLE_ROOT}/README.md`, '# Mock Project\n\n浏览器预览使用的示例项目。\n'],
];

// Path to text; the preview's writes change it.
export const sampleFiles = new Map<string, string>(SAMPLE_TEXTS);

export function resetSampleFiles(): void {
  sampleFiles.clear();
  for (const [path, text] of SAMPLE_TEXTS) sampleFiles.set(path, text);
}

export function findSampleNode(path: string, nodes: TreeNode[] = sampleTree): TreeNode | undefined {
  for (const node of nodes) {
    if (node.path === path) return node;
    const inner = node.children && findSampleNode(path, node.children);
    if (inner) return inner;
  }
  return undefined;
}

// One level of a sample folder, shaped like the shell's flat listing.
export function listSampleFolder(path: string): TreeNode[] {
  const children = path === SAMPLE_ROOT ? sampleTree : findSampleNode(path)?.children;
  return (children ?? []).map(({ name, path, isDir }) => ({ name, path, isDir }));
}

export const sampleGitStatus: GitStatus = { branch: 'main', ahead: 0, behind: 0, files: [] };

export const sampleCommit: CommitInfo = {
  hash: 'abc1234567890def1234567890abc1234567890',
  short_hash: 'abc1234',
  author: 'Developer',
  date: '2025-01-01 12:00:00 +0800',
  message: '初始提交',
};
