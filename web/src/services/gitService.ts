import { invoke, isNativeHost } from '../platform/bridge';
import type { CommitInfo, DiffLine, GitStatus } from '../types/git';
import { sampleCommit, sampleGitStatus } from './previewSample';

const emptyStatus = (): GitStatus => ({ branch: '', ahead: 0, behind: 0, files: [] });

// Git in the active project's folder. Reads fail soft to empty values; commands that change
// the repository pass the shell's error text on, for the git panel to show.
export const gitService = {
  async status(cwd: string): Promise<GitStatus> {
    if (!isNativeHost()) {
      console.warn('[gitService] 不在桌面应用中运行，返回示例数据');
      return { ...sampleGitStatus, files: [] };
    }
    try {
      return await invoke('git_status', { cwd });
    } catch (error) {
      console.error('[gitService] git_status 失败:', error);
      return emptyStatus();
    }
  },

  async add(cwd: string, paths: string[]): Promise<void> {
    if (!isNativeHost()) return console.log('[gitService] mock add:', paths);
    await invoke('git_add', { cwd, paths });
  },

  async reset(cwd: string, paths: string[]): Promise<void> {
    if (!isNativeHost()) return console.log('[gitService] mock reset:', paths);
    await invoke('git_reset', { cwd, paths });
  },

  async commit(cwd: string, message: string): Promise<void> {
    if (!isNativeHost()) return console.log('[gitService] mock commit:', message);
    await invoke('git_commit', { cwd, message });
  },

  async push(cwd: string): Promise<void> {
    if (!isNativeHost()) return console.log('[gitService] mock push');
    await invoke('git_push', { cwd });
  },

  async pull(cwd: string): Promise<void> {
    if (!isNativeHost()) return console.log('[gitService] mock pull');
    await invoke('git_pull', { cwd });
  },

  async log(cwd: string, count = 20): Promise<CommitInfo[]> {
    if (!isNativeHost()) return [{ ...sampleCommit }];
    try {
      return await invoke('git_log', { cwd, count });
    } catch (error) {
      console.error('[gitService] git_log 失败:', error);
      return [];
    }
  },

  async branches(cwd: string): Promise<string[]> {
    if (!isNativeHost()) return ['main'];
    try {
      return await invoke('git_branches', { cwd });
    } catch (error) {
      console.error('[gitService] git_branches 失败:', error);
      return [];
    }
  },

  async checkout(cwd: string, branch: string): Promise<void> {
    if (!isNativeHost()) return console.log('[gitService] mock checkout:', branch);
    await invoke('git_checkout', { cwd, branch });
  },

  async discard(cwd: string, paths: string[]): Promise<void> {
    if (!isNativeHost()) return console.log('[gitService] mock discard:', paths);
    await invoke('git_discard', { cwd, paths });
  },

  async diffFile(cwd: string, filePath: string): Promise<DiffLine[]> {
    if (!isNativeHost()) {
      console.log('[gitService] mock diffFile:', filePath);
      return [];
    }
    try {
      return await invoke('git_diff_file', { cwd, filePath });
    } catch (error) {
      console.error('[gitService] git_diff_file 失败:', error);
      return [];
    }
  },

  async showHead(cwd: string, filePath: string): Promise<string> {
    if (!isNativeHost()) return '';
    try {
      return await invoke('git_show_head', { cwd, filePath });
    } catch (error) {
      console.warn('[gitService] git_show_head 失败:', error);
      return '';
    }
  },

  async diffText(cwd: string, filePath: string): Promise<string> {
    if (!isNativeHost()) return '';
    try {
      return await invoke('git_diff_text', { cwd, filePath });
    } catch (error) {
      console.warn('[gitService] git_diff_text 失败:', error);
      return '';
    }
  },
};
