import { useCallback, useMemo, useState } from 'react';
import {
  ActivityBar,
  PanelsRow,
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
import { useAppSettings } from './components/settings/useAppSettings';
import { AgentsPanel } from './components/skills/AgentsPanel';
import { SkillsPanel } from './components/skills/SkillsPanel';
import { Terminal } from './components/terminal';
import { selectSession } from './components/sessions/selectSession';
import { syncSession } from './components/sessions/syncSession';
import { countLines } from './editor/lineEnds';
import { useAppFileHandlers } from './hooks/useAppFileHandlers';
import { useBackend } from './hooks/useBackend';
import { useEditorFiles } from './hooks/useEditorFiles';
import { useGitPanelActions } from './hooks/useGitPanelActions';
import { useGitStatus } from './hooks/useGitStatus';
import { usePageGuards } from './hooks/usePageGuards';
import { usePanelLayout } from './hooks/usePanelLayout';
import { useProjects } from './hooks/useProjects';
import { useSessions } from './hooks/useSessions';
import { useSidebar } from './hooks/useSidebar';
import { useFileWatcher } from './hooks/useFileWatcher';
import { useTheme } from './hooks/useTheme';
import { useToast } from './hooks/useToast';
import { useUnsavedEditsGuard } from './components/explorer/useUnsavedEditsGuard';
import { useWindowCloseGuard } from './hooks/useWindowCloseGuard';
import { useWorkspaceConfigWatch } from './hooks/useWorkspaceConfigWatch';
import { findActiveModel } from './layout/activeProvider';
import './editor/monacoSetup';

export const CONFIG_RELOADED = '配置已重新加载';

export default function App() {
  const [gitPanelVisible, setGitPanelVisible] = useState(false);
  const [terminalVisible, setTerminalVisible] = useState(false);
  const [settingsVisible, setSettingsVisible] = useState(false);
  // the agents panel's choice
  const [activeAgent, setActiveAgent] = useState('default');
  const openSettings = useCallback(() => setSettingsVisible(true), []);
  const {
    activeActivity,
    setActiveActivity,
    sidebarCollapsed,
    collapseSidebar,
    handleActivityChange,
  } = useSidebar(openSettings);
  const {
    layout,
    widths,
    splitterDragging,
    appContainerRef,
    panelsRef,
    startSplitterDrag,
    togglePanel,
    swapPanels,
    showEditor,
  } = usePanelLayout({ sidebarCollapsed, gitPanelVisible, collapseSidebar });
  const { toast, showToast } = useToast();

  const { backendPort, backendPortRef, backendStatus, startProblem, startBackend } = useBackend();
  const { theme, showTheme } = useTheme();
  usePageGuards();
  const { settings, setSettings, toggleTheme, handleSettingsChange, handleActiveProviderChange } =
    useAppSettings({ theme, showTheme, startBackend });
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
  const gitActions = useGitPanelActions(activeProjectPath, refreshGitStatus);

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

  const handleSelectSession = useCallback(
    (id: string) =>
      selectSession(id, { sessions, activeProjectPath, setCurrentSessionId, setActiveProjectPath }),
    [sessions, activeProjectPath, setCurrentSessionId, setActiveProjectPath],
  );

  // ── render ──
  // Counted once per text, not on every render: the active file may be very large.
  const activeContent = activeFile?.content;
  const activeLineCount = useMemo(
    () => (activeContent === undefined ? undefined : countLines(activeContent)),
    [activeContent],
  );
  const activeModel = findActiveModel(settings.providers, settings.activeProviderId);

  // The skills and agents panels open their files in the editor, shown first.
  const openFromSidebar = (path: string) => {
    showEditor();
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

  const editorPanel = layout.editorVisible && (
    <EditorPanel
      files={openFiles}
      activeFilePath={activeFilePath}
      onFileSelect={setActiveFilePath}
      onFileClose={handleFileClose}
      onContentChange={handleContentChange}
      onFileSave={handleFileSave}
      diffLines={diffLines}
    />
  );

  const chatPanel = (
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
  );

  return (
    <div className={`window-frame${splitterDragging ? ' splitter-dragging' : ''}`}>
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
              <PanelsRow
                layout={layout}
                panelsRef={panelsRef}
                splitterDragging={splitterDragging}
                onSplitterMouseDown={startSplitterDrag}
                editor={editorPanel}
                chat={chatPanel}
              />
              {gitPanelVisible && (
                <div className="git-right-panel" style={{ width: widths.gitPanelWidth }}>
                  <GitPanel
                    status={gitStatus}
                    cwd={activeProjectPath}
                    projectName={workspaceName || null}
                    {...gitActions}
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
