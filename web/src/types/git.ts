// 'conflicted': a merge left the file with conflicts to resolve.
export type FileChange = 'added' | 'deleted' | 'modified' | 'untracked' | 'conflicted';

export interface FileStatus {
  path: string;
  status: FileChange;
  staged: boolean;
}

export interface GitStatus {
  branch: string;
  ahead: number;
  behind: number;
  files: FileStatus[];
}

export interface CommitInfo {
  hash: string;
  short_hash: string;
  author: string;
  date: string;
  message: string;
}

export interface DiffLine {
  line: number;
  type: 'added' | 'deleted';
}
