// Paths of the workspace as the page builds them. On Linux "/" is the only separator: "\" is an
// ordinary character of a name.

const SEPARATOR = '/';

function withoutTrailingSeparators(path: string): string {
  let end = path.length;
  while (end > 1 && path[end - 1] === SEPARATOR) end--;
  return path.slice(0, end);
}

export function joinPath(folder: string, name: string): string {
  if (folder === '') return name;
  return folder.endsWith(SEPARATOR) ? folder + name : folder + SEPARATOR + name;
}

// The folder that holds `path`: "/" for a top-level entry, "" for a bare name.
export function parentPath(path: string): string {
  const trimmed = withoutTrailingSeparators(path);
  const cut = trimmed.lastIndexOf(SEPARATOR);
  if (cut < 0) return '';
  return cut === 0 ? SEPARATOR : trimmed.slice(0, cut);
}

// The last name of a path: empty when it ends in "/" (a folder given so has no name of its own).
export function baseName(path: string): string {
  return path.slice(path.lastIndexOf(SEPARATOR) + 1);
}

// From the last "." on, dot and case kept; a name without a dot has none.
export function extensionOf(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot < 0 ? '' : name.slice(dot);
}

export function stripExtension(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot < 0 ? name : name.slice(0, dot);
}

// The n-th numbered variant: a.txt → a-1.txt, .env → -1.env, Makefile → Makefile-1. A folder's
// dots are part of its name (v1.2 → v1.2-1).
export function numberedName(name: string, n: number, isFolder = false): string {
  if (isFolder) return `${name}-${n}`;
  return `${stripExtension(name)}-${n}${extensionOf(name)}`;
}

// The first of name, name-1, name-2, … in `folder` that `taken` does not report.
export async function firstFreePath(
  folder: string,
  name: string,
  taken: (path: string) => boolean | Promise<boolean>,
  isFolder = false,
): Promise<string> {
  let candidate = joinPath(folder, name);
  for (let n = 1; await taken(candidate); n++) {
    candidate = joinPath(folder, numberedName(name, n, isFolder));
  }
  return candidate;
}

// True when `path` is `folder` itself or lies below it: /w/app holds /w/app/x, not /w/app-old.
export function isSameOrInside(path: string, folder: string): boolean {
  const base = withoutTrailingSeparators(folder);
  const inner = withoutTrailingSeparators(path);
  if (inner === base) return true;
  return inner.startsWith(base === SEPARATOR ? base : base + SEPARATOR);
}

// How many names `path` holds below `root` ("/p/a/b" below "/p": 2, "/p" itself: 0), or -1
// when it lies outside.
export function namesBelow(path: string, root: string): number {
  if (!isSameOrInside(path, root)) return -1;
  const base = withoutTrailingSeparators(root);
  const inner = withoutTrailingSeparators(path);
  if (inner === base) return 0;
  return inner.slice(base === SEPARATOR ? 1 : base.length + 1).split(SEPARATOR).length;
}

// The project that holds `path`; of nested projects the innermost one.
export function projectForPath(path: string, projectPaths: Iterable<string>): string | null {
  let best: string | null = null;
  for (const project of projectPaths) {
    if (isSameOrInside(path, project) && (best === null || project.length > best.length)) {
      best = project;
    }
  }
  return best;
}

// Git's own files (objects, index, locks) change with every git command; they are not the
// project's files. The ".git" folder itself is.
export function isInsideGitFolder(path: string): boolean {
  return path.includes('/.git/');
}

// Why a typed name cannot be used as one entry's name in its folder, or null when it can.
export function invalidNameReason(name: string): string | null {
  if (name === '') return '名称不能为空';
  if (name === '.' || name === '..') return '名称不能是 "." 或 ".."';
  if (name.includes(SEPARATOR)) return '名称不能包含 "/"';
  if (name.includes('\0')) return '名称不能包含空字符';
  return null;
}

export function existingNameMessage(name: string): string {
  return `已存在同名的文件或文件夹: ${name}`;
}
