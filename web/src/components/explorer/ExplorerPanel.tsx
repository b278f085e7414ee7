import { useState, type MouseEvent } from 'react';
import { ConfirmDialog, ContextMenu, Icon } from '../shared';
import { nodeMenuItems, projectMenuItems } from './explorerMenus';
import type { ExplorerNode } from './explorerNodes';
import { FileTreeRows, type TreeView } from './FileTreeRows';
import { ProjectRoot } from './ProjectRoot';
import { useExplorerActions, type ExplorerHandlers } from './useExplorerActions';
import { useProjectTrees, type ProjectTreesProps } from './useProjectTrees';

// The projects and the refresh key, the handlers of the panel's actions, and the header's two.
export interface ExplorerPanelProps extends ProjectTreesProps, ExplorerHandlers {
  onOpenFolder?: () => unknown;
  onCreateProject?: () => unknown;
}

interface NodeMenu {
  x: number;
  y: number;
  node: ExplorerNode | null;
  projectPath: string;
}

interface ProjectMenu {
  x: number;
  y: number;
  projectPath: string;
}

export function ExplorerPanel(props: ExplorerPanelProps) {
  const { projects, activeProjectPath } = props;
  const [nodeMenu, setNodeMenu] = useState<NodeMenu | null>(null);
  const [projectMenu, setProjectMenu] = useState<ProjectMenu | null>(null);
  const trees = useProjectTrees(props);
  const actions = useExplorerActions(props, trees);
  const { clipboard, renaming, failure, pendingDeletion } = actions;
  const { expandedFolders, loadingProjects } = trees;

  const openNodeMenu = (e: MouseEvent, node: ExplorerNode | null, projectPath: string) => {
    e.preventDefault();
    e.stopPropagation();
    setProjectMenu(null);
    setNodeMenu({ x: e.clientX, y: e.clientY, node, projectPath });
  };

  const viewFor = (projectPath: string): TreeView => ({
    projectPath,
    expandedFolders,
    cutPath: clipboard?.operation === 'cut' ? clipboard.path : null,
    renaming,
    onRowClick: (node) => {
      if (node.type !== 'folder') {
        void props.onFileSelect?.(node.path);
        return;
      }
      const opening = !expandedFolders.has(node.path);
      trees.toggleFolder(node.path);
      if (opening && !node.children && loadingProjects.has(projectPath)) {
        void trees.listOpenedFolder(projectPath, node.path);
      }
    },
    onRowMenu: openNodeMenu,
    onRenameChange: actions.changeRename,
    onRenameCommit: actions.commitRename,
    onRenameCancel: actions.endRenaming,
  });

  return (
    <div className="explorer-panel">
      <div className="panel-header">
        <span className="panel-title">项目管理</span>
        <div className="panel-actions">
          <button
            type="button"
            className="panel-action"
            title="打开文件夹"
            onClick={() => void props.onOpenFolder?.()}
          >
            <Icon name="folder-add" size={16} />
          </button>
          <button
            type="button"
            className="panel-action"
            title="新建项目"
            onClick={() => void props.onCreateProject?.()}
          >
            <Icon name="add" size={16} />
          </button>
        </div>
      </div>
      {failure && (
        <div className="explorer-error" role="alert">
          <span className="explorer-error-text">{failure}</span>
          <button
            type="button"
            className="explorer-error-close"
            title="关闭"
            onClick={actions.clearFailure}
          >
            <Icon name="close" size={12} />
          </button>
        </div>
      )}
      <div className="projects-list">
        {projects.map((project) => {
          const tree = trees.trees[project.id];
          return (
            <ProjectRoot
              key={project.id}
              project={project}
              active={project.id === activeProjectPath}
              expanded={trees.expandedProjects.includes(project.id)}
              loading={loadingProjects.has(project.id) && !tree}
              busy={loadingProjects.has(project.id)}
              isEmpty={!tree || tree.length === 0}
              error={trees.treeErrors[project.id] ?? null}
              onHeaderClick={() => actions.onHeaderClick(project.id)}
              onHeaderMenu={(e) => {
                e.preventDefault();
                e.stopPropagation();
                setNodeMenu(null);
                setProjectMenu({ x: e.clientX, y: e.clientY, projectPath: project.id });
              }}
              onTreeMenu={(e) => openNodeMenu(e, null, project.id)}
              onRefresh={() => actions.onRefresh(project.id)}
              onReveal={() => actions.onReveal(project.id)}
              onClose={() => actions.onCloseProject(project.id)}
            >
              {tree && <FileTreeRows nodes={tree} level={0} view={viewFor(project.id)} />}
            </ProjectRoot>
          );
        })}
      </div>
      {nodeMenu && (
        <ContextMenu
          x={nodeMenu.x}
          y={nodeMenu.y}
          items={nodeMenuItems(nodeMenu.node, clipboard !== null)}
          onItemClick={(id) => actions.onNodeMenuItem(id, nodeMenu.node, nodeMenu.projectPath)}
          onClose={() => setNodeMenu(null)}
        />
      )}
      {projectMenu && (
        <ContextMenu
          x={projectMenu.x}
          y={projectMenu.y}
          items={projectMenuItems()}
          onItemClick={(id) => actions.onProjectMenuItem(id, projectMenu.projectPath)}
          onClose={() => setProjectMenu(null)}
        />
      )}
      {pendingDeletion && (
        <ConfirmDialog
          title="确认删除"
          message="确定要删除此文件夹及其所有内容吗？此操作不可撤销。"
          confirmLabel="删除"
          cancelLabel="取消"
          danger
          onConfirm={actions.confirmDeletion}
          onCancel={actions.cancelDeletion}
        />
      )}
    </div>
  );
}
