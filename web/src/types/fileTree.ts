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

// One poll of a watched folder: a digest of its listing's paths, and the paths themselves
// unless the digest is the one the poll was given (nothing changed, nothing to compare).
export interface TreePoll {
  fingerprint: string;
  paths: string[] | null;
  // What changed since the digest the poll was given, when the shell still knew that listing.
  added?: string[];
  removed?: string[];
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
