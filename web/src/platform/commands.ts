import type { FileNode, GlobalChatModel, TreePoll, WorkspaceInfo } from '../types/fileTree';
import type { CommitInfo, DiffLine, GitStatus } from '../types/git';
import type { AgentSkillInfo } from '../types/settings';

type None = Record<string, never>;
type Cwd = { cwd: string };
type CwdFile = { cwd: string; filePath: string };
type Paths = { cwd: string; paths: string[] };
type Move = { sourcePath: string; destPath: string };

// The shell's named commands that the page calls: each one's argument object and its answer,
// as the shell's command table declares them. `invoke` is typed by this list, so a misspelt
// name, a missing or mistyped argument, or a misread answer fails the typecheck.
export interface Commands {
  read_file: { args: { path: string }; answer: string };
  // the file's bytes in Base64
  read_file_binary: { args: { path: string }; answer: string };
  write_file: { args: { path: string; content: string }; answer: null };
  list_directory: { args: { path: string }; answer: FileNode[] };
  list_directory_tree: { args: { path: string; maxDepth: number }; answer: FileNode[] };
  poll_directory_tree: {
    args: { path: string; maxDepth: number; since: string | null };
    answer: TreePoll;
  };
  create_file: { args: { path: string }; answer: null };
  create_directory: { args: { path: string }; answer: null };
  delete_file: { args: { path: string }; answer: null };
  delete_directory: { args: { path: string }; answer: null };
  rename_item: { args: { oldPath: string; newPath: string }; answer: null };
  move_item: { args: Move; answer: null };
  copy_item: { args: Move; answer: null };
  path_exists: { args: { path: string }; answer: boolean };
  get_workspace_info: { args: { path: string }; answer: WorkspaceInfo };

  git_status: { args: Cwd; answer: GitStatus };
  git_add: { args: Paths; answer: null };
  git_reset: { args: Paths; answer: null };
  git_discard: { args: Paths; answer: null };
  git_commit: { args: { cwd: string; message: string }; answer: null };
  git_push: { args: Cwd; answer: null };
  git_pull: { args: Cwd; answer: null };
  git_log: { args: { cwd: string; count: number }; answer: CommitInfo[] };
  git_branches: { args: Cwd; answer: string[] };
  git_checkout: { args: { cwd: string; branch: string }; answer: null };
  git_diff_file: { args: CwdFile; answer: DiffLine[] };
  git_show_head: { args: CwdFile; answer: string };
  git_diff_text: { args: CwdFile; answer: string };

  // the back end's process id
  start_backend: { args: { workspacePath: string; port: number }; answer: number };
  stop_backend: { args: None; answer: null };
  backend_status: { args: None; answer: boolean };
  read_cli_log: { args: { workspacePath: string }; answer: string };

  list_agents: { args: None; answer: AgentSkillInfo[] };
  list_skills: { args: None; answer: AgentSkillInfo[] };
  toggle_agent: { args: { agentPath: string; enabled: boolean }; answer: null };
  toggle_skill: { args: { skillPath: string; enabled: boolean }; answer: null };

  // the settings file's path
  init_workspace_config: { args: { workspacePath: string }; answer: string };
  read_global_chat_model: { args: None; answer: GlobalChatModel };

  terminal_start: { args: { rows: number; cols: number; cwd?: string | null }; answer: null };
  terminal_write: { args: { data: string }; answer: null };
  terminal_resize: { args: { rows: number; cols: number }; answer: null };
  terminal_kill: { args: None; answer: null };

  write_app_log: { args: { message: string }; answer: null };
  read_desktop_log: { args: None; answer: string };
}

export type CommandName = keyof Commands;
export type CommandArgs<K extends CommandName> = Commands[K]['args'];
export type CommandAnswer<K extends CommandName> = Commands[K]['answer'];

// A command without arguments may be called without an argument object.
export type CommandParams<K extends CommandName> =
  CommandArgs<K> extends None ? [args?: CommandArgs<K>] : [args: CommandArgs<K>];

// An operation of a plug-in service; its wrapper in this folder gives it its types.
export type PluginOperation = `plugin:${string}|${string}`;
