import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type MouseEvent,
} from 'react';
import {
  ActivityBar,
  SidePanel,
  StatusBar,
  TitleBar,
  Toast,
  ResizeEdges,
} from './components/layout';
import { ChatView } from './components/chat/ChatView';
import { EditorPanel } from './components/editor';
import { ExplorerPanel } from './components/explorer/ExplorerPanel';
import { GitPanel, projectFilePath } from './components/git';
import { SessionsPanel } from './components/sessions/SessionsPanel';
import { SettingsPanel } from './components/settings/SettingsPanel';
import { AgentsPanel } from './components/skills/AgentsPanel';
import { SkillsPanel } from './components/skills/SkillsPanel';
import { keepListingsOverLoad } from './components/skills/entryLists';
import { Terminal } from './components/terminal';
import { selectSession } from './components/sessions/selectSession';
import { syncSession } from './components/sessions/syncSession';
import { useAppFileHandlers } from './hooks/useAppFileHandlers';
import { useBackend } from './hooks/useBackend';
import { useEditorFiles } from './hooks/useEditorFiles';
import { useGitStatus } from './hooks/useGitStatus';
import { useProjects } from './hooks/useProjects';
import { useSessions } from './hooks/useSessions';
import { useFileWatcher } from './hooks/useFileWatcher';
import { useToast } from './hooks/useToast';
import { useUnsavedEditsGuard } from './components/explorer/useUnsavedEditsGuard';
import { useWindowCloseGuard } from './hooks/useWindowCloseGuard';
import { useWorkspaceConfigWatch } from './hooks/useWorkspaceConfigWatch';
import { activeModelChanged, findActiveModel } from './layout/activeProvider';
import { computeLayout, draggedEditorWidth, type LayoutWidths } from './layout/computeLayout';
import { applyTheme, readInitialTheme, storeTheme, type Theme } from './layout/theme';
import { isNativeHost } from './services/host';
import { DEFAULT_CLI_PORT } from './services/backendAddress';
import { gitService } from './services/gitService';
import { selectModel } from './services/modelRegistration';
import { INITIAL_APP_SETTINGS, settingsService } from './services/settingsService';
import type { AppSettings } from './types/settings';
import './editor/monacoSetup';

type PanelId = 'editor' | 'chat';

interface LayoutState {
  editorVisible: boolean;
  chatVisible: boolean;
  editorWidth: number;
  panelOrder: PanelId[];
}

const INITIAL_LAYOUT: LayoutState = {
  editorVisible: false,
  chatVisible: true,
  editorWidth: 0,
  panelOrder: ['editor', 'chat'],
};

export const CONFIG_RELOADED = '配置已重新加载';

function saveSettingsQuietly(settings: AppSettings) {
  settingsService.save(settings).catch((error: unknown) => {
    console.error('[settingsService] 保存设置失败:', error);
  });
}

export default function App() {
  const [activeActivity, setActiveActivity] = useState('sessions');
  const [sidebarCollapsed, setSidebarCollapsed] = useState(false);
  const [gitPanelVisible, setGitPanelVisible] = useState(false);
  const [terminalVisible, setTerminalVisible] = useState(false);
  const [settingsVisible, setSettingsVisible] = useState(false);
  const [settings, setSettings] = useState<AppSettings>(INITIAL_APP_SETTINGS);
  // the agents panel's choice
  const [activeAgent, setActiveAgent] = useState('default');
  const [theme, setTheme] = useState<Theme>(readInitialTheme);
  const [layout, setLayout] = useState<LayoutState>(INITIAL_LAYOUT);
  const [widths, setWidths] = useState<LayoutWidths>({
    sidebarWidth: 260,
    gitPanelWidth: 320,
    panelsWidth: 0,
    editorWidth: 0,
  });
  const [splitterDrag, setSplitterDrag] = useState<'editor' | null>(null);
  const { toast, showToast } = useToast();

  const appContainerRef = useRef<HTMLDivElement>(null);
  const panelsRef = useRef<HTMLDivElement>(null);

  const { backendPort, backendPortRef, backendStatus, startProblem, startBackend } = useBackend();
  const {
    openFiles,
    activeFilePath,
    activeFile,
    handleFileSelect,
    handleFileClose,
    handleContentChange,
    handleFileSave,
    handleSaveCurrentFile,
    savesSettled,
    setActiveFilePath,
    setOpenFiles,
    diskVersion,
  } = useEditorFiles({ onSaveFailed: showToast });
  const {
    sessions,
    currentSessionId,
    setCurrentSessionId,
    currentConversation,
    handleNewSession,
    handleDeleteSession,
    handleUpdateSessionTitle,
    restoreLastSession,
  } = useSessions();
  // The editor's setter hands its updater the current list at once, so this reads the open files
  // as they are after an awaited save, before React renders again.
  const readOpenFiles = useCallback(() => {
    let current = openFiles;
    setOpenFiles((files) => (current = files));
    return current;
  }, [openFiles, setOpenFiles]);
  const {
    settleUnsavedEdits,
    confirmDeleteEdits,
    dialog: unsavedEditsDialog,
  } = useUnsavedEditsGuard({ readOpenFiles, saveFile: handleFileSave });
  // A close during a save asks only about what that save left unsaved.
  useWindowCloseGuard(async () => {
    await savesSettled();
    return settleUnsavedEdits();
  });
  const {
    activeProjectPath,
    projectRefreshKey,
    projectRefreshChanges,
    projects,
    workspaceName,
    setActiveProjectPath,
    refreshFileTree,
    openFolderByPath,
    handleSetActiveProject,
    handleRemoveProject,
    handleCreateProject,
  } = useProjects({
    setOpenFiles,
    setActiveFilePath,
    setActiveActivity,
    setSettings,
    backendPortRef,
    setCurrentSessionId,
    restoreLastSession,
    settleUnsavedEdits,
  });
  const { gitStatus, diffLines, refreshGitStatus } = useGitStatus(
    activeProjectPath,
    activeFilePath,
    gitPanelVisible,
    diskVersion,
  );
  // Each git action of the panel works on the active project, then reads the status again;
  // a failure still reaches the panel.
  const onActiveProject = useCallback(
    <A extends unknown[]>(action: (cwd: string, ...args: A) => Promise<void>) =>
      async (...args: A) => {
        if (!activeProjectPath) return;
        try {
          await action(activeProjectPath, ...args);
        } finally {
          void refreshGitStatus();
        }
      },
    [activeProjectPath, refreshGitStatus],
  );

  // ── theme: on the document element before the children paint ──
  useLayoutEffect(() => applyTheme(theme), [theme]);
  const showTheme = useCallback((next: Theme) => {
    applyTheme(next);
    storeTheme(next);
    setTheme(next);
  }, []);
  // The toggle and the settings' 主题 are one choice: each keeps the other in step.
  const toggleTheme = useCallback(() => {
    const next: Theme = theme === 'dark' ? 'light' : 'dark';
    showTheme(next);
    setSettings((current) => {
      if (current.theme === next) return current;
      const updated = { ...current, theme: next };
      saveSettingsQuietly(updated);
      return updated;
    });
  }, [theme, showTheme]);

  // ── page-wide guards and logs ──
  useEffect(() => {
    const noMenu = (e: Event) => e.preventDefault();
    const onError = (e: ErrorEvent) => console.error('[App] Uncaught error:', e.error ?? e.message);
    const onRejection = (e: PromiseRejectionEvent) =>
      console.error('[App] Unhandled rejection:', e.reason);
    document.addEventListener('contextmenu', noMenu);
    window.addEventListener('error', onError);
    window.addEventListener('unhandledrejection', onRejection);
    return () => {
      document.removeEventListener('contextmenu', noMenu);
      window.removeEventListener('error', onError);
      window.removeEventListener('unhandledrejection', onRejection);
    };
  }, []);

  // ── settings and the back end, once per page ──
  const started = useRef(false);
  useEffect(() => {
    if (started.current) return;
    started.current = true;
    const loaded = settingsService.load().then((stored) => {
      setSettings((current) => ({
        ...stored,
        ...keepListingsOverLoad(current, INITIAL_APP_SETTINGS, stored),
        // the page's own choice, made before the first paint, is the one shown
        theme: readInitialTheme(),
      }));
      return stored;
    });
    loaded.catch((error: unknown) => console.error('[App] 加载设置失败:', error));
    if (isNativeHost()) void startBackend(DEFAULT_CLI_PORT, setSettings, loaded);
  }, [startBackend]);

  // ── layout ──
  const measure = useCallback(() => {
    const width = appContainerRef.current?.clientWidth ?? window.innerWidth;
    const next = computeLayout({ width, sidebarCollapsed, gitPanelVisible });
    setWidths(next);
    setLayout((l) =>
      l.editorWidth === next.editorWidth ? l : { ...l, editorWidth: next.editorWidth },
    );
  }, [sidebarCollapsed, gitPanelVisible]);

  useLayoutEffect(() => measure(), [measure]);

  useEffect(() => {
    let frame = 0;
    const onResize = () => {
      cancelAnimationFrame(frame);
      frame = requestAnimationFrame(measure);
    };
    window.addEventListener('resize', onResize);
    return () => {
      cancelAnimationFrame(frame);
      window.removeEventListener('resize', onResize);
    };
  }, [measure]);

  const editorFirst = layout.panelOrder[0] === 'editor';
  useEffect(() => {
    if (!splitterDrag) return;
    const onMove = (e: globalThis.MouseEvent) => {
      const rect = panelsRef.current?.getBoundingClientRect();
      if (!rect) return;
      const editorWidth = draggedEditorWidth(e.clientX, rect, editorFirst);
      setLayout((l) => (l.editorWidth === editorWidth ? l : { ...l, editorWidth }));
    };
    const onUp = () => setSplitterDrag(null);
    document.addEventListener('mousemove', onMove);
    document.addEventListener('mouseup', onUp);
    return () => {
      document.removeEventListener('mousemove', onMove);
      document.removeEventListener('mouseup', onUp);
    };
  }, [splitterDrag, editorFirst]);

  const startSplitterDrag = (e: MouseEvent) => {
    e.preventDefault();
    setSplitterDrag('editor');
  };

  // ── activities and panels ──
  const handleActivityChange = useCallback(
    (id: string) => {
      if (id === 'settings') return setSettingsVisible(true);
      if (id === activeActivity) return setSidebarCollapsed((c) => !c);
      setSidebarCollapsed(false);
      setActiveActivity(id);
    },
    [activeActivity],
  );

  const togglePanel = useCallback((panel: PanelId) => {
    setLayout((l) => {
      if (panel === 'editor') return { ...l, editorVisible: !l.editorVisible };
      if (l.chatVisible) setSidebarCollapsed(true);
      return { ...l, chatVisible: !l.chatVisible };
    });
  }, []);
  const swapPanels = useCallback(
    () => setLayout((l) => ({ ...l, panelOrder: [...l.panelOrder].reverse() })),
    [],
  );

  // ── App's handlers ──
  const fileHandlers = useAppFileHandlers({
    activeProjectPath,
    openFiles,
    activeFilePath,
    setOpenFiles,
    setActiveFilePath,
    handleFileSelect,
    refreshFileTree,
    openFolderByPath,
  });

  const handleSettingsChange = useCallback(
    (next: AppSettings) => {
      const before = findActiveModel(settings.providers, settings.activeProviderId);
      const after = findActiveModel(next.providers, next.activeProviderId);
      setSettings(next);
      saveSettingsQuietly(next);
      if (next.theme !== settings.theme && (next.theme === 'dark' || next.theme === 'light'))
        showTheme(next.theme);
      if (
        after &&
        activeModelChanged(before, after, next.activeProviderId !== settings.activeProviderId)
      ) {
        void selectModel({ ...after.provider, model: after.model });
      }
    },
    [settings, showTheme],
  );

  // The chat's model picker: the choice id becomes the active one and is saved.
  const handleActiveProviderChange = useCallback((choiceId: string) => {
    setSettings((current) => {
      const next = { ...current, activeProviderId: choiceId };
      saveSettingsQuietly(next);
      return next;
    });
  }, []);

  const handleSaveAll = useCallback(async () => {
    for (const file of openFiles) await handleFileSave(file.path);
  }, [openFiles, handleFileSave]);

  // ── watches ──
  useFileWatcher({
    workspacePath: activeProjectPath,
    enabled: !!activeProjectPath && activeActivity === 'explorer',
    onChange: (paths) => refreshFileTree(paths),
  });
  useWorkspaceConfigWatch(activeProjectPath, (values) => {
    setSettings((current) => ({ ...current, ...values }));
    showToast(CONFIG_RELOADED);
  });

  // handed to the panels as they mount
  void [activeAgent, setActiveAgent, handleSettingsChange];

  const handleSelectSession = useCallback(
    (id: string) =>
      selectSession(id, { sessions, activeProjectPath, setCurrentSessionId, setActiveProjectPath }),
    [sessions, activeProjectPath, setCurrentSessionId, setActiveProjectPath],
  );

  // ── render ──
  // Counted once per text, not on every render: the active file may be very large.
  const activeContent = activeFile?.content;
  const activeLineCount = useMemo(() => {
    if (activeContent === undefined) return undefined;
    let lines = 1;
    for (let i = activeContent.indexOf('\n'); i >= 0; i = activeContent.indexOf('\n', i + 1))
      lines++;
    return lines;
  }, [activeContent]);
  const activeModel = findActiveModel(settings.providers, settings.activeProviderId);
  const bothPanels = layout.editorVisible && layout.chatVisible;
  const visiblePanels = layout.panelOrder.filter((p) =>
    p === 'editor' ? layout.editorVisible : layout.chatVisible,
  );

  // The skills and agents panels open their files in the editor, shown first.
  const openFromSidebar = (path: string) => {
    setLayout((l) => (l.editorVisible ? l : { ...l, editorVisible: true }));
    void handleFileSelect(path);
  };

  const sidebarContent = (() => {
    switch (activeActivity) {
      case 'sessions':
        return (
          <SessionsPanel
            projects={projects}
            sessions={sessions}
            currentSessionId={currentSessionId}
            currentProjectId={activeProjectPath}
            backendPort={backendPort}
            onSelectSession={handleSelectSession}
            onNewSession={(folder) => void handleNewSession(folder ?? '', '')}
            onDeleteSession={(id) => void handleDeleteSession(id)}
            onAddProject={() => void fileHandlers.handleOpenFolderDialog()}
            onRemoveProject={(folder) => void handleRemoveProject(folder)}
            onSyncSession={(id) => syncSession(id, backendPort)}
          />
        );
      case 'explorer':
        return (
          <ExplorerPanel
            projects={projects}
            activeProjectPath={activeProjectPath}
            refreshKey={projectRefreshKey}
            refreshChanges={projectRefreshChanges}
            onFileSelect={handleFileSelect}
            onOpenFolder={fileHandlers.handleOpenFolderDialog}
            onCreateProject={handleCreateProject}
            onRemoveProject={handleRemoveProject}
            onSetActiveProject={handleSetActiveProject}
            onRefreshProject={refreshFileTree}
            onNewFile={fileHandlers.handleNewFile}
            onNewFolder={fileHandlers.handleNewFolder}
            onRename={fileHandlers.handleRenameItem}
            onDelete={async (path, type) => {
              if (!(await confirmDeleteEdits(path))) return false;
              await fileHandlers.handleDeleteItem(path, type);
            }}
            onCopy={fileHandlers.handleCopyItem}
            onMove={fileHandlers.handleMoveItem}
          />
        );
      case 'skills':
        return (
          <SkillsPanel
            skills={settings.skills}
            onSkillsChange={(skills) => setSettings((s) => ({ ...s, skills }))}
            onFileSelect={openFromSidebar}
          />
        );
      case 'agents':
        return (
          <AgentsPanel
            agents={settings.agents}
            onAgentsChange={(agents) => setSettings((s) => ({ ...s, agents }))}
            activeAgent={activeAgent}
            onAgentChange={setActiveAgent}
            onFileSelect={openFromSidebar}
          />
        );
      default:
        return null;
    }
  })();

  const wrapperClass = (panel: PanelId) => {
    const index = visiblePanels.indexOf(panel);
    let name = `panel-wrapper ${panel}-wrapper`;
    if (index < 0) return name + ' panel-hidden';
    if (bothPanels && index === 0) name += ' first';
    if (index === visiblePanels.length - 1) name += ' last';
    return name;
  };

  const editorPanel = layout.editorVisible && (
    <div
      key="editor"
      className={wrapperClass('editor')}
      style={bothPanels ? { width: layout.editorWidth } : undefined}
    >
      <EditorPanel
        files={openFiles}
        activeFilePath={activeFilePath}
        onFileSelect={setActiveFilePath}
        onFileClose={handleFileClose}
        onContentChange={handleContentChange}
        onFileSave={handleFileSave}
        diffLines={diffLines}
      />
      {bothPanels && (
        <div
          className={`resize-handle vertical ${editorFirst ? 'at-right' : 'at-left'}${splitterDrag ? ' dragging' : ''}`}
          onMouseDown={startSplitterDrag}
        />
      )}
    </div>
  );

  // The chat stays mounted while hidden, so a streaming answer is still received and stored.
  const chatPanel = (
    <div
      key="chat"
      className={wrapperClass('chat')}
      // basis 0: the chat takes what the editor leaves, never a share by its content's width
      style={bothPanels ? { flex: '1 1 0%' } : undefined}
      aria-hidden={!layout.chatVisible || undefined}
    >
      <ChatView
        currentConversation={currentConversation}
        workspacePath={activeProjectPath}
        projectName={workspaceName || null}
        theme={theme}
        backendPort={backendPort}
        backendProblem={backendStatus === 'disconnected' ? startProblem : null}
        onUpdateSessionTitle={handleUpdateSessionTitle}
        onNewSession={(title) => handleNewSession(null, title)}
        providers={settings.providers}
        activeProviderId={settings.activeProviderId}
        onActiveProviderChange={handleActiveProviderChange}
        activeFileName={activeFile?.name}
        onNewProject={() => void handleCreateProject()}
        onOpenFolder={() => void fileHandlers.handleOpenFolderDialog()}
      />
    </div>
  );

  return (
    <div className={`window-frame${splitterDrag ? ' splitter-dragging' : ''}`}>
      <ResizeEdges />
      <div className="app-container" ref={appContainerRef}>
        <TitleBar
          workspaceName={workspaceName}
          onNewFile={() => void fileHandlers.handleNewFile()}
          onOpenFile={() => void fileHandlers.handleOpenFileDialog()}
          onOpenFolder={() => void fileHandlers.handleOpenFolderDialog()}
          onSave={() => void handleSaveCurrentFile()}
          onSaveAll={() => void handleSaveAll()}
          editorVisible={layout.editorVisible}
          chatVisible={layout.chatVisible}
          onToggleEditor={() => togglePanel('editor')}
          onToggleChat={() => togglePanel('chat')}
          onToggleTerminal={() => setTerminalVisible((v) => !v)}
          onSwapPanels={swapPanels}
          onToggleGitPanel={() => setGitPanelVisible((v) => !v)}
        />
        <div className="main-area">
          <ActivityBar
            activeActivity={activeActivity}
            theme={theme}
            onActivityChange={handleActivityChange}
            onToggleTheme={toggleTheme}
          />
          <div
            className="sidebar-container"
            style={{ width: widths.sidebarWidth, display: sidebarCollapsed ? 'none' : undefined }}
          >
            <SidePanel width={widths.sidebarWidth} minWidth={200} maxWidth={600}>
              {!sidebarCollapsed && sidebarContent}
            </SidePanel>
          </div>
          <div className="right-area">
            <div className="right-area-top">
              <div className={`panels-container${bothPanels ? ' split' : ''}`} ref={panelsRef}>
                {layout.panelOrder.map((p) => (p === 'editor' ? editorPanel : chatPanel))}
              </div>
              {gitPanelVisible && (
                <div className="git-right-panel" style={{ width: widths.gitPanelWidth }}>
                  <GitPanel
                    status={gitStatus}
                    cwd={activeProjectPath}
                    projectName={workspaceName || null}
                    onCommit={onActiveProject((cwd, message: string) =>
                      gitService.commit(cwd, message),
                    )}
                    onStage={onActiveProject((cwd, path: string) => gitService.add(cwd, [path]))}
                    onUnstage={onActiveProject((cwd, path: string) =>
                      gitService.reset(cwd, [path]),
                    )}
                    onPush={onActiveProject((cwd) => gitService.push(cwd))}
                    onPull={onActiveProject((cwd) => gitService.pull(cwd))}
                    onDiscard={onActiveProject((cwd, path: string) =>
                      gitService.discard(cwd, [path]),
                    )}
                    onFileClick={(path) => {
                      if (activeProjectPath)
                        void handleFileSelect(projectFilePath(activeProjectPath, path));
                    }}
                  />
                </div>
              )}
            </div>
            <Terminal visible={terminalVisible} cwd={activeProjectPath} />
          </div>
        </div>
        <StatusBar
          backendStatus={backendStatus}
          backendProblem={startProblem}
          model={activeModel?.model || undefined}
          branch={gitStatus.branch}
          ahead={gitStatus.ahead}
          behind={gitStatus.behind}
          cursorLine={activeLineCount}
          cursorColumn={activeFile ? 1 : undefined}
          encoding="UTF-8"
          language={activeFile?.language}
          hasUnsavedChanges={openFiles.some((f) => f.modified)}
        />
      </div>
      <Toast toast={toast} />
      {unsavedEditsDialog}
      <SettingsPanel
        visible={settingsVisible}
        settings={settings}
        onSettingsChange={handleSettingsChange}
        onClose={() => setSettingsVisible(false)}
        backendPort={backendPort}
        workspacePath={activeProjectPath}
      />
    </div>
  );
}
