import type { MouseEvent, ReactNode } from 'react';
import type { ProjectEntry } from '../../hooks/useProjects';
import { Icon } from '../shared';

export interface ProjectRootProps {
  project: ProjectEntry;
  active: boolean;
  expanded: boolean;
  loading: boolean;
  // The tree is being read (rows of the shown folders may already be there).
  busy: boolean;
  isEmpty: boolean;
  // Why the project's folder could not be listed, shown in place of its tree.
  error: string | null;
  children: ReactNode;
  onHeaderClick: () => void;
  onHeaderMenu: (e: MouseEvent) => void;
  onTreeMenu: (e: MouseEvent) => void;
  onRefresh: () => void;
  onReveal: () => void;
  onClose: () => void;
}

function RootAction({
  title,
  icon,
  onClick,
}: {
  title: string;
  icon: string;
  onClick: () => void;
}) {
  return (
    <button
      type="button"
      className="project-root-action"
      title={title}
      onClick={(e) => {
        // the header's own click would collapse or activate the project
        e.stopPropagation();
        onClick();
      }}
    >
      <Icon name={icon} size={12} />
    </button>
  );
}

export function ProjectRoot(props: ProjectRootProps) {
  const { project, active, expanded, loading, isEmpty } = props;
  return (
    <div className="project-root">
      <div
        className={active ? 'project-root-header active' : 'project-root-header'}
        onClick={props.onHeaderClick}
        onContextMenu={props.onHeaderMenu}
      >
        <span className="chevron-icon">
          <Icon name={expanded ? 'chevron-down' : 'chevron-right'} size={12} />
        </span>
        <Icon name="folder-root" size={16} />
        <span className="project-root-name" title={project.id}>
          {project.name}
        </span>
        <span className="project-root-actions">
          <RootAction title="刷新" icon="refresh" onClick={props.onRefresh} />
          <RootAction title="在资源管理器中打开" icon="folder" onClick={props.onReveal} />
          <RootAction title="关闭项目" icon="close" onClick={props.onClose} />
        </span>
      </div>
      {expanded && (
        <div
          className="project-tree-content"
          aria-busy={props.busy}
          onContextMenu={props.onTreeMenu}
        >
          {loading ? (
            <div className="project-loading">
              <Icon name="loading" size={14} />
              <span>加载中...</span>
            </div>
          ) : props.error !== null ? (
            <div className="project-error-tree" role="alert">
              {props.error}
            </div>
          ) : isEmpty ? (
            <div className="project-empty-tree">空项目</div>
          ) : (
            props.children
          )}
        </div>
      )}
    </div>
  );
}
