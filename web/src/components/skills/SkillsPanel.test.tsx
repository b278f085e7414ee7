import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeNativeHost, removeNativeHost } from '../../test/fakeNativeHost';
import type { AgentEntry, SkillEntry } from '../../types/settings';
import { AgentsPanel } from './AgentsPanel';
import { SkillsPanel } from './SkillsPanel';

const listed = (path: string, enabled = true) => ({
  name: path.split('/').pop(),
  description: '',
  path,
  enabled,
});

function Host({ initial, onFile }: { initial: SkillEntry[]; onFile?: (p: string) => void }) {
  const [skills, setSkills] = useState(initial);
  return <SkillsPanel skills={skills} onSkillsChange={setSkills} onFileSelect={onFile} />;
}

beforeEach(() => {
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});
afterEach(() => {
  removeNativeHost();
  vi.restoreAllMocks();
});

describe('SkillsPanel', () => {
  it('lists the user skills beside the project ones, counts, opens SKILL.md and switches', async () => {
    const invoke = fakeNativeHost({
      list_skills: () => [listed('/h/.wrenhaven/skills/写作')],
      toggle_skill: () => null,
      path_exists: () => true,
    });
    const onFile = vi.fn();
    const project: SkillEntry = {
      name: 'p',
      description: '',
      path: '/w/.wrenhaven/skills/p',
      enabled: false,
      source: 'discovered',
      group: 'project',
    };
    render(<Host initial={[project]} onFile={onFile} />);
    await screen.findByText('写作');
    expect(screen.getByText('p')).toBeInTheDocument();
    expect(screen.getByText('1/2')).toBeInTheDocument();

    fireEvent.click(screen.getByText('写作'));
    fireEvent.click(screen.getByText('SKILL.md'));
    expect(onFile).toHaveBeenCalledWith('/h/.wrenhaven/skills/写作/SKILL.md');

    const [globalBox] = screen.getAllByRole('checkbox');
    fireEvent.click(globalBox);
    await waitFor(() => expect(screen.getByText('0/2')).toBeInTheDocument());
    expect(invoke).toHaveBeenCalledWith('toggle_skill', {
      skillPath: '/h/.wrenhaven/skills/写作',
      enabled: false,
    });
    expect(onFile).toHaveBeenCalledTimes(1);
  });

  it('flips a manual entry without a usable folder in the settings only; a failed switch keeps the box', async () => {
    const invoke = fakeNativeHost({
      list_skills: () => [],
      toggle_skill: () => {
        throw '创建标记失败: Not a directory (os error 20)';
      },
      path_exists: () => true,
    });
    const manual: SkillEntry = {
      name: 'm',
      description: '',
      path: 'skills/m',
      enabled: true,
      source: 'manual',
      group: 'project',
    };
    const command: SkillEntry = {
      name: 'c',
      description: '',
      path: '/w/.codex/c.md',
      enabled: true,
      source: 'discovered',
      group: 'codex',
    };
    render(<Host initial={[manual, command]} />);
    await screen.findByText('m');
    const [manualBox, commandBox] = screen.getAllByRole('checkbox') as HTMLInputElement[];
    fireEvent.click(manualBox);
    await waitFor(() => expect(manualBox.checked).toBe(false));
    expect(invoke.mock.calls.filter(([cmd]) => cmd === 'toggle_skill')).toHaveLength(0);

    fireEvent.click(commandBox);
    await waitFor(() =>
      expect(console.warn).toHaveBeenCalledWith(
        '[SkillsPanel] 切换 skill 失败:',
        expect.anything(),
      ),
    );
    expect(commandBox.checked).toBe(true);
  });

  it('applies a switch answered after a reload to the reloaded entry of that path', async () => {
    let answer!: () => void;
    let listing = [listed('/h/.wrenhaven/skills/a'), listed('/h/.wrenhaven/skills/b')];
    fakeNativeHost({
      list_skills: () => listing,
      toggle_skill: () => new Promise<null>((r) => (answer = () => r(null))),
    });
    render(<Host initial={[]} />);
    await screen.findByText('b');
    fireEvent.click(screen.getAllByRole('checkbox')[1]);
    listing = [listed('/h/.wrenhaven/skills/new'), listed('/h/.wrenhaven/skills/b')];
    fireEvent.click(screen.getByTitle('刷新'));
    await screen.findByText('new');
    await act(async () => answer());
    const boxes = screen.getAllByRole('checkbox') as HTMLInputElement[];
    expect(screen.getByText('new')).toBeInTheDocument();
    expect(boxes.map((b) => b.checked)).toEqual([true, false]);
  });
});

describe('AgentsPanel', () => {
  function AgentsHost({ initial }: { initial: AgentEntry[] }) {
    const [agents, setAgents] = useState(initial);
    const [active, setActive] = useState('default');
    return (
      <AgentsPanel
        agents={agents}
        onAgentsChange={setAgents}
        activeAgent={active}
        onAgentChange={setActive}
      />
    );
  }

  it('keeps workspace agents on an empty listing; a disabled agent neither selects nor expands', async () => {
    fakeNativeHost({
      list_agents: () => [listed('/h/.wrenhaven/agents/off', false)],
      'plugin:path|home_dir': () => '/h',
    });
    const ws: AgentEntry = {
      name: 'ws',
      description: '',
      path: '/w/.wrenhaven/agents/ws',
      enabled: true,
      source: 'discovered',
    };
    render(<AgentsHost initial={[ws]} />);
    await screen.findByText('off');
    expect(screen.getByText('ws')).toBeInTheDocument();
    fireEvent.click(screen.getByText('off'));
    expect(screen.queryByText('AGENT.md')).toBeNull();
    fireEvent.click(screen.getByText('ws'));
    expect(screen.getByText('AGENT.md')).toBeInTheDocument();
    expect(screen.getByText('ws').closest('.file-node')).toHaveClass('file');
  });

  it('shows the hint when there are no agents at all', async () => {
    fakeNativeHost({ list_agents: () => [], 'plugin:path|home_dir': () => '/h' });
    render(<AgentsHost initial={[]} />);
    await screen.findByText('暂无 Agent');
    expect(screen.getByText('.wrenhaven/agents/')).toBeInTheDocument();
  });
});
