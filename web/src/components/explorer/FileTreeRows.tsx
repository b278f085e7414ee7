import { Fragment, type MouseEvent } from 'react';
import { Icon, fileIconFor } from '../shared';
import type { ExplorerNode } from './explorerNodes';
import { RenameField } from './RenameField';

export interface RenameState {
  path: string;
  text: string;
  // The file was just created by the panel: an empty name deletes it again.
  isNew: boolean;
  error: string | null;
}

// What every row of one project's tree reads; the handlers are the panel's.
export interface TreeView {
  projectPath: string;
  expandedFolders: ReadonlySet<string>;
  cutPath: string | null;
  renaming: RenameState | null;
  onRowClick: (node: ExplorerNode) => void;
  onRowMenu: (e: MouseEvent, node: ExplorerNode, projectPath: string) => void;
  onRenameChange: (text: string) => void;
  onRenameCommit: () => void;
  onRenameCancel: () => void;
}

const INDENT_BASE_PX = 8;
const INDENT_STEP_PX = 16;

function rowClass(node: ExplorerNode, expanded: boolean, cut: boolean): string {
  let name = `file-node ${node.type}`;
  if (expanded) name += ' expanded';
  if (cut) name += ' cut-item';
  return name;
}

// Only the children of expanded folders are rendered, so a large project costs what is shown.
export function FileTreeRows({
  nodes,
  level,
  view,
}: {
  nodes: ExplorerNode[];
  level: number;
  view: TreeView;
}) {
  return (
    <>
      {nodes.map((node) => {
        const isFolder = node.type === 'folder';
        const expanded = isFolder && view.expandedFolders.has(node.path);
        const renaming = view.renaming?.path === node.path ? view.renaming : null;
        return (
          <Fragment key={node.path}>
            <div
              className={rowClass(node, expanded, view.cutPath === node.path)}
              style={{ paddingLeft: INDENT_BASE_PX + INDENT_STEP_PX * level }}
              title={node.path}
              onClick={() => {
                if (!renaming) view.onRowClick(node);
              }}
              onContextMenu={(e) => view.onRowMenu(e, node, view.projectPath)}
            >
              {isFolder ? (
                <>
                  <span className="chevron-icon">
                    <Icon name={expanded ? 'chevron-down' : 'chevron-right'} size={12} />
                  </span>
                  <span className="file-icon">
                    <Icon name={expanded ? 'folder-open' : 'folder'} size={16} />
                  </span>
                </>
              ) : (
                <>
                  <span className="chevron-placeholder" />
                  <span className="file-icon">
                    <Icon name={fileIconFor(node.name)} size={16} />
                  </span>
                </>
              )}
              {renaming ? (
                <RenameField
                  value={renaming.text}
                  error={renaming.error}
                  onChange={view.onRenameChange}
                  onCommit={view.onRenameCommit}
                  onCancel={view.onRenameCancel}
                />
              ) : (
                <span className="file-name">{node.name}</span>
              )}
            </div>
            {expanded && node.children && node.children.length > 0 && (
              <FileTreeRows nodes={node.children} level={level + 1} view={view} />
            )}
          </Fragment>
        );
      })}
    </>
  );
}
