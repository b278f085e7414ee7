// A node of a listing as the shell sends it.
export interface FileNode {
  name: string;
  path: string;
  is_dir: boolean;
  children: FileNode[] | null;
}

// The page's own tree node; a folder that was not listed has no `children`.
export interface TreeNode {
  name: string;
  path: string;
  isDir: boolean;
  children?: TreeNode[];
}

// What a watch reports; consumers read `paths` only.
export interface FileWatchEvent {
  type: string;
  paths: string[];
}

export type FileWatchCallback = (event: FileWatchEvent) => void;

export interface WatchOptions {
  recursive?: boolean;
}

export interface WorkspaceInfo {
  path: string;
  name: string;
}

export interface GlobalChatModel {
  apiKey: string;
  apiUrl: string;
  model: string;
}
