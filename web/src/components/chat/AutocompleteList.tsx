import { Icon } from '../shared/Icon';
import type { Suggestion } from './suggestions';
import type { TriggerKind } from './triggers';

const HEADERS: Record<TriggerKind, string> = {
  command: '命令',
  agent: '选择智能体',
  context: '引用文件',
};

function face(suggestion: Suggestion): {
  icon: string;
  name: string;
  desc?: string;
  path?: string;
} {
  if (suggestion.kind === 'command') {
    const { name, description } = suggestion.command;
    return { icon: 'terminal', name: '/' + name, desc: description };
  }
  if (suggestion.kind === 'agent') {
    const { icon, name, description } = suggestion.agent;
    return { icon, name, desc: description };
  }
  return { icon: 'file', name: suggestion.file.name, path: suggestion.file.path };
}

export interface AutocompleteListProps {
  kind: TriggerKind;
  items: Suggestion[];
  selected: number;
  onHover: (index: number) => void;
  onApply: (item: Suggestion) => void;
  listRef: React.RefObject<HTMLDivElement>;
}

export function AutocompleteList({
  kind,
  items,
  selected,
  onHover,
  onApply,
  listRef,
}: AutocompleteListProps) {
  return (
    <div className="autocomplete-dropdown" ref={listRef}>
      <div className="autocomplete-header">{HEADERS[kind]}</div>
      <div className="autocomplete-items">
        {items.map((item, index) => {
          const { icon, name, desc, path } = face(item);
          return (
            <div
              key={index}
              className={'autocomplete-item' + (index === selected ? ' selected' : '')}
              // keep the caret in the text box
              onMouseDown={(event) => event.preventDefault()}
              onMouseEnter={() => onHover(index)}
              onClick={() => onApply(item)}
            >
              <Icon name={icon} size={14} />
              <span className="autocomplete-name">{name}</span>
              {desc && <span className="autocomplete-desc">{desc}</span>}
              {path && (
                <span className="autocomplete-path" title={path}>
                  {/* cut at the start, shown left to right */}
                  <bdi>{path}</bdi>
                </span>
              )}
            </div>
          );
        })}
      </div>
      <div className="autocomplete-footer">
        <span>↑↓ 选择</span>
        <span>Tab 确认</span>
        <span>Esc 关闭</span>
      </div>
    </div>
  );
}
