import { useCallback, useEffect, useRef, useState } from 'react';
import { fileService } from '../../services/fileService';
import { fetchSlashCommands } from '../../services/slashCommands';
import type { SlashCommand } from '../../types/backend';
import type { ContextTag } from '../../types/chat';
import { flattenFiles } from './suggestions';

const FILE_DEPTH = 4;

// The slash commands, asked for at each request until one fetch succeeds.
export function useSlashCommands(backendPort: number | null | undefined) {
  const [commands, setCommands] = useState<SlashCommand[]>([]);
  const held = useRef(false);
  const inFlight = useRef(false);
  const request = useCallback(() => {
    if (held.current || inFlight.current) return;
    inFlight.current = true;
    fetchSlashCommands(backendPort)
      .then(
        (list) => {
          held.current = true;
          setCommands(list);
        },
        (error) => console.warn('[ChatInput] 获取命令列表失败:', error),
      )
      .finally(() => {
        inFlight.current = false;
      });
  }, [backendPort]);
  return { commands, request };
}

// The workspace's files for "#": fetched once per workspace, dropped when it changes; a failed
// fetch is tried again at the next request.
export function useWorkspaceFiles(workspacePath: string | null | undefined) {
  const [files, setFiles] = useState<ContextTag[]>([]);
  const held = useRef<string | null>(null);
  const inFlight = useRef<string | null>(null);

  useEffect(() => {
    held.current = null;
    inFlight.current = null;
    setFiles([]);
  }, [workspacePath]);

  const request = useCallback(() => {
    if (!workspacePath || held.current === workspacePath || inFlight.current === workspacePath)
      return;
    inFlight.current = workspacePath;
    fileService.listDirectoryTree(workspacePath, FILE_DEPTH).then(
      (tree) => {
        if (inFlight.current !== workspacePath) return;
        inFlight.current = null;
        const list = flattenFiles(tree);
        // the listing answers an empty list for a failure: ask again next time
        if (list.length > 0) held.current = workspacePath;
        setFiles(list);
      },
      () => {
        if (inFlight.current === workspacePath) inFlight.current = null;
      },
    );
  }, [workspacePath]);
  return { files, request };
}
