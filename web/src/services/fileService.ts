import { invoke } from '../platform/bridge';
import * as dialog from '../platform/dialog';
import type { DialogFilter } from '../platform/dialog';
import type { EditorFile } from '../types/editor';
import type {
  FileNode,
  FileWatchCallback,
  GlobalChatModel,
  TreeNode,
  TreePoll,
  WatchOptions,
  WorkspaceInfo,
} from '../types/fileTree';
import { pickFolderInBrowser } from './browserFolderPicker';
import { getLanguageFromPath, imageMimeType, isImageFile } from './fileKinds';
import {
  collectPaths,
  noteShownTree,
  startPluginWatch,
  startPolling,
  type IntervalTimer,
  type ShownListing,
  type StopWatch,
} from './fileWatcher';
import { isNativeHostLogged as native } from './host';
import { findSampleNode, listSampleFolder, sampleFiles } from './previewSample';
import { toTreeNode } from './treeNode';
import { baseName } from './workspacePaths';

export interface OpenFileDialogOptions {
  multiple?: boolean;
  filters?: DialogFilter[];
}

export interface SaveFileDialogOptions {
  defaultPath?: string;
  filters?: DialogFilter[];
}

const POLL_INTERVAL_MS = 3_000;
const POLL_DEPTH = 3;

// Files, folders, workspace, back end, logs, dialogs and watching. What only feeds a display
// fails soft (an empty value); what changes files or the back end passes the shell's text on.
export const fileService = {
  _watcherUnsubs: [] as StopWatch[],
  _pollingTimers: [] as IntervalTimer[],

  async readFile(path: string): Promise<string> {
    console.log('[fileService] 读取文件:', path);
    try {
      const content = await invoke('read_file', { path });
      console.log('[fileService] 文件内容长度:', content.length);
      return content;
    } catch (error) {
      console.error('[fileService] 读取文件失败:', error);
      throw error;
    }
  },

  // The file's bytes as standard Base64 text; failures are passed on.
  async readFileBinary(path: string): Promise<string> {
    return invoke('read_file_binary', { path });
  },

  async writeFile(path: string, content: string): Promise<void> {
    if (!native()) {
      sampleFiles.set(path, content);
      console.log('[fileService] 模拟写入文件:', path);
      return;
    }
    try {
      await invoke('write_file', { path, content });
    } catch (error) {
      console.error('[fileService] 写入文件失败:', error);
      throw error;
    }
  },

  async listDirectory(path: string): Promise<TreeNode[]> {
    if (!native()) return listSampleFolder(path);
    try {
      return (await invoke('list_directory', { path })).map(toTreeNode);
    } catch (error) {
      console.error('[fileService] 列出目录失败:', error);
      return [];
    }
  },

  async listDirectoryTree(path: string, maxDepth = 5): Promise<TreeNode[]> {
    console.log('[fileService] 调用 list_directory_tree, path:', path, 'max_depth:', maxDepth);
    try {
      const nodes = await invoke('list_directory_tree', { path, maxDepth });
      console.log('[fileService] 返回结果数量:', nodes.length);
      return nodes.map(toTreeNode);
    } catch (error) {
      console.error('[fileService] 列出目录树失败:', error);
      return [];
    }
  },

  // The shell's own listing, its error passed on instead of an empty tree: the explorer
  // shows why a project cannot be read, and reads what it shows without converting it all.
  async readDirectoryTree(path: string, maxDepth: number): Promise<FileNode[]> {
    try {
      return await invoke('list_directory_tree', { path, maxDepth });
    } catch (error) {
      console.error('[fileService] 列出目录树失败:', error);
      throw error;
    }
  },

  async createFile(path: string): Promise<void> {
    if (!native()) {
      sampleFiles.set(path, '');
      return;
    }
    await invoke('create_file', { path });
  },

  async createDirectory(path: string): Promise<void> {
    if (!native()) return;
    await invoke('create_directory', { path });
  },

  async deleteFile(path: string): Promise<void> {
    if (!native()) {
      sampleFiles.delete(path);
      return;
    }
    await invoke('delete_file', { path });
  },

  async deleteDirectory(path: string): Promise<void> {
    if (!native()) return;
    await invoke('delete_directory', { path });
  },

  async copyItem(sourcePath: string, destPath: string): Promise<void> {
    if (!native()) return;
    await invoke('copy_item', { sourcePath, destPath });
  },

  async moveItem(sourcePath: string, destPath: string): Promise<void> {
    if (!native()) return;
    await invoke('move_item', { sourcePath, destPath });
  },

  async renameItem(oldPath: string, newPath: string): Promise<void> {
    if (!native()) {
      const text = sampleFiles.get(oldPath);
      if (text !== undefined) {
        sampleFiles.delete(oldPath);
        sampleFiles.set(newPath, text);
      }
      return;
    }
    await invoke('rename_item', { oldPath, newPath });
  },

  async pathExists(path: string): Promise<boolean> {
    if (!native()) return sampleFiles.has(path) || findSampleNode(path) !== undefined;
    return invoke('path_exists', { path });
  },

  // Opening a project must not fail here: a failure yields a name made from the path.
  async getWorkspaceInfo(path: string): Promise<WorkspaceInfo> {
    try {
      return await invoke('get_workspace_info', { path });
    } catch (error) {
      console.error('[fileService] 获取工作区信息失败:', error);
      return { path, name: baseName(path) || '工作区' };
    }
  },

  async initWorkspaceConfig(workspacePath: string): Promise<string | null> {
    console.log('[fileService] 初始化工作区配置:', workspacePath);
    try {
      const configPath = await invoke('init_workspace_config', { workspacePath });
      console.log('[fileService] 配置文件路径:', configPath);
      return configPath;
    } catch (error) {
      console.error('[fileService] 初始化工作区配置失败:', error);
      return null;
    }
  },

  async startBackend(workspacePath: string, port: number): Promise<number> {
    if (!native()) {
      console.log('[fileService] mock startBackend');
      return 0;
    }
    return invoke('start_backend', { workspacePath, port });
  },

  async stopBackend(): Promise<void> {
    if (!native()) return;
    await invoke('stop_backend');
  },

  async backendStatus(): Promise<boolean> {
    if (!native()) return false;
    return invoke('backend_status');
  },

  // Only a model with an endpoint counts.
  async readGlobalChatModel(): Promise<GlobalChatModel | null> {
    if (!native()) return null;
    try {
      const found: Partial<GlobalChatModel> | null = await invoke('read_global_chat_model');
      if (!found?.apiUrl) return null;
      return { apiUrl: found.apiUrl, apiKey: found.apiKey ?? '', model: found.model ?? '' };
    } catch {
      return null;
    }
  },

  async writeLog(message: string): Promise<void> {
    if (!native()) return;
    try {
      await invoke('write_app_log', { message });
    } catch {
      // the log is best effort
    }
  },

  async readDesktopLog(): Promise<string> {
    if (!native()) return '';
    try {
      return await invoke('read_desktop_log');
    } catch {
      return '';
    }
  },

  async readCliLog(workspacePath: string): Promise<string> {
    if (!native()) return '';
    try {
      return await invoke('read_cli_log', { workspacePath });
    } catch {
      return '';
    }
  },

  async openFileDialog(options: OpenFileDialogOptions = {}): Promise<string | string[] | null> {
    if (!native()) {
      console.warn('[fileService] 不在桌面应用中运行，无法打开文件对话框');
      return null;
    }
    console.log('[fileService] 打开文件对话框...');
    try {
      const selected = await dialog.open({
        multiple: options.multiple,
        filters: options.filters,
        directory: false,
      });
      console.log('[fileService] 选择结果:', selected);
      return selected;
    } catch (error) {
      console.error('[fileService] 打开文件对话框失败:', error);
      return null;
    }
  },

  // Inside the shell a failed dialog is a failed choice; only the preview falls back to the
  // browser's picker, which knows a folder's name but not its path.
  async openFolderDialog(): Promise<string | null> {
    console.log('[fileService] 尝试打开文件夹选择器...');
    if (!native()) {
      console.warn('[fileService] 不在桌面应用中运行，使用浏览器文件夹选择器');
      return pickFolderInBrowser();
    }
    try {
      const selected = await dialog.open({
        directory: true,
        multiple: false,
        title: '选择工作区文件夹',
      });
      console.log('[fileService] 选择结果:', selected);
      return typeof selected === 'string' ? selected : null;
    } catch (error) {
      console.error('[fileService] 打开文件夹对话框失败:', error);
      return null;
    }
  },

  async saveFileDialog(options: SaveFileDialogOptions = {}): Promise<string | null> {
    if (!native()) {
      console.warn('[fileService] 不在桌面应用中运行，无法打开保存对话框');
      return null;
    }
    try {
      return await dialog.save({ defaultPath: options.defaultPath, filters: options.filters });
    } catch (error) {
      console.error('[fileService] 保存文件对话框失败:', error);
      return null;
    }
  },

  async openFile(path: string): Promise<EditorFile> {
    const name = baseName(path);
    const language = getLanguageFromPath(path);
    if (isImageFile(path)) {
      const imageBase64 = await fileService.readFileBinary(path);
      return {
        path,
        name,
        content: '',
        modified: false,
        language,
        isImage: true,
        imageBase64,
        imageMimeType: imageMimeType(path),
      };
    }
    const content = await fileService.readFile(path);
    return { path, name, content, modified: false, language };
  },

  async watchPath(
    path: string,
    callback: FileWatchCallback,
    options: WatchOptions = {},
  ): Promise<StopWatch> {
    if (!native()) return fileService._startPolling(path, callback);
    console.log('[fileService] 启动文件监听:', path);
    try {
      const release = await startPluginWatch(path, callback, options.recursive ?? true);
      const stop = () => {
        const index = fileService._watcherUnsubs.indexOf(stop);
        if (index >= 0) fileService._watcherUnsubs.splice(index, 1);
        release();
      };
      fileService._watcherUnsubs.push(stop);
      return stop;
    } catch (error) {
      console.warn('[fileService] 文件监听不可用，改用轮询:', error);
      return fileService._startPolling(path, callback);
    }
  },

  // The poll of a watch: the paths of listDirectoryTree(path, maxDepth), sent only when their
  // digest differs from `since`. A failed listing counts as an empty tree.
  async pollDirectoryTree(path: string, maxDepth: number, since: string | null): Promise<TreePoll> {
    if (native()) {
      try {
        return await invoke('poll_directory_tree', { path, maxDepth, since });
      } catch {
        return { fingerprint: '', paths: [] };
      }
    }
    const paths = [...collectPaths(await fileService.listDirectoryTree(path, maxDepth))];
    const fingerprint = paths.join('\u0000');
    return { fingerprint, paths: fingerprint === since ? null : paths };
  },

  _startPolling(path: string, callback: FileWatchCallback, interval = POLL_INTERVAL_MS): StopWatch {
    return startPolling(
      (since) => fileService.pollDirectoryTree(path, POLL_DEPTH, since),
      callback,
      interval,
      fileService._pollingTimers,
      { root: path, depth: POLL_DEPTH },
    );
  },

  // What the explorer now shows of a project's tree, for the watch of that project's folder.
  noteShownTree(projectPath: string, listings: ShownListing[]): void {
    noteShownTree(projectPath, listings);
  },

  unwatchAll(): void {
    for (const stop of fileService._watcherUnsubs.splice(0)) {
      try {
        stop();
      } catch {
        // already released
      }
    }
    for (const timer of fileService._pollingTimers.splice(0)) clearInterval(timer);
    console.log('[fileService] 已停止所有文件监听');
  },
};
