import type { FileStatus } from '../../types/git';

export interface FileGroups {
  conflicted: FileStatus[];
  staged: FileStatus[];
  changed: FileStatus[];
  untracked: FileStatus[];
}

// The groups of the panel, each in the order of the status. Conflicts stand apart from the
// changes, so that a file still holding conflict markers is not staged unawares.
export function groupFiles(files: FileStatus[]): FileGroups {
  const groups: FileGroups = { conflicted: [], staged: [], changed: [], untracked: [] };
  for (const f of files) {
    if (f.staged) groups.staged.push(f);
    else if (f.status === 'conflicted') groups.conflicted.push(f);
    else if (f.status === 'untracked') groups.untracked.push(f);
    else groups.changed.push(f);
  }
  return groups;
}

const LETTERS: Record<string, string> = {
  modified: 'M',
  added: 'A',
  deleted: 'D',
  untracked: 'U',
  conflicted: 'C',
};

export function statusLetter(status: string): string {
  return Object.hasOwn(LETTERS, status) ? LETTERS[status] : '?';
}

export function canCommit(message: string, stagedCount: number, committing: boolean): boolean {
  return !committing && message.trim() !== '' && stagedCount > 0;
}

// A file of the status as the editor opens it: git names it relative to the project folder.
export function projectFilePath(projectPath: string, path: string): string {
  return projectPath.replace(/\\/g, '/') + '/' + path;
}

// The day of git's "2025-01-01 12:00:00 +0800".
export function historyDay(date: string): string {
  const blank = date.indexOf(' ');
  return blank < 0 ? date : date.slice(0, blank);
}

// The shell rejects with its error text; anything else is shown as best it can be.
export function errorText(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return String(error);
}
