import { useCallback, useEffect, useState } from 'react';
import { entryService } from '../../services/entryService';
import type { AgentEntry } from '../../types/settings';
import { Icon, fileIconFor } from '../shared';
import { EntryPanelFrame } from './EntryPanelFrame';
import { EntryRow } from './EntryRow';
import { mergeUserAgents, toAgentEntry, withEnabled } from './entryLists';
import { useLatest } from '../../hooks/useLatest';

export interface AgentsPanelProps {
  agents: AgentEntry[];
  onAgentsChange?: (agents: AgentEntry[]) => void;
  activeAgent?: string;
  onAgentChange?: (name: string) => void;
  onFileSelect?: (path: string) => void;
}

export function AgentsPanel({
  agents,
  onAgentsChange,
  activeAgent,
  onAgentChange,
  onFileSelect,
}: AgentsPanelProps) {
  const [loading, setLoading] = useState(false);
  const [expanded, setExpanded] = useState<Set<string>>(() => new Set());
  const latestAgents = useLatest(agents);
  const latestChange = useLatest(onAgentsChange);

  const load = useCallback(async () => {
    setLoading(true);
    try {
      const listed = await entryService.listAgents();
      const folder = await entryService.userAgentsFolder();
      // An empty listing keeps the workspace's agents (and, without a known profile folder,
      // everything that is there).
      if (listed.length > 0 || folder !== '') {
        const next = mergeUserAgents(latestAgents.current, listed.map(toAgentEntry), folder);
        latestChange.current?.(next);
      }
    } catch (error) {
      console.warn('[AgentsPanel] 加载后端 agents 失败:', error);
    } finally {
      setLoading(false);
    }
  }, [latestAgents, latestChange]);

  useEffect(() => {
    void load();
  }, [load]);

  const toggle = async (agent: AgentEntry) => {
    try {
      const enabled = await entryService.switchEntry(agent, 'agent');
      latestChange.current?.(withEnabled(latestAgents.current, agent.path, enabled));
    } catch (error) {
      console.warn('[AgentsPanel] 切换 agent 失败:', error);
    }
  };

  return (
    <EntryPanelFrame
      className="agents-panel"
      title="Agents"
      entries={agents}
      loading={loading}
      onRefresh={() => void load()}
      empty={
        <>
          <span className="empty-icon">
            <Icon name="agents" size={40} />
          </span>
          <span className="empty-text">暂无 Agent</span>
          <span className="empty-hint">
            在工作区 <code>.wrenhaven/agents/</code> 目录下
            <br />
            创建包含 AGENT.md 的子目录即可自动发现
          </span>
        </>
      }
    >
      {agents.map((agent, index) => {
        const isOpen = expanded.has(agent.path);
        const classes = [
          'file-node',
          'folder',
          isOpen ? 'expanded' : '',
          agent.name === activeAgent ? 'file' : '',
          agent.enabled ? '' : 'disabled-item',
        ];
        const select = () => {
          if (!agent.enabled) return;
          onAgentChange?.(agent.name);
          setExpanded((set) => {
            const next = new Set(set);
            if (next.has(agent.path)) next.delete(agent.path);
            else next.add(agent.path);
            return next;
          });
        };
        return (
          <div key={`${index}:${agent.path}`}>
            <EntryRow
              className={classes.filter(Boolean).join(' ')}
              chevron={isOpen ? 'open' : 'closed'}
              icon={isOpen ? 'folder-open' : 'folder'}
              name={agent.name}
              enabled={agent.enabled}
              onClick={select}
              onToggle={() => void toggle(agent)}
            />
            {isOpen && (
              <EntryRow
                className="file-node file"
                chevron="none"
                icon={fileIconFor('AGENT.md')}
                name="AGENT.md"
                indent={24}
                onClick={() => onFileSelect?.(agent.path + '/AGENT.md')}
              />
            )}
          </div>
        );
      })}
    </EntryPanelFrame>
  );
}
