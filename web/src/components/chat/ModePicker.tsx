import { useCallback, useRef, useState, type CSSProperties } from 'react';
import type { ChatModeKey } from '../../types/chat';
import { Icon } from '../shared/Icon';
import { CHAT_MODES, modeIcon, modeLabel } from './chatPresets';
import { abovePosition } from './popupPosition';
import { useOutsidePress } from './useOutsidePress';

export interface ModePickerProps {
  mode: string;
  onModeChange?: (mode: ChatModeKey) => void;
}

export function ModePicker({ mode, onModeChange }: ModePickerProps) {
  const [position, setPosition] = useState<CSSProperties | null>(null);
  const button = useRef<HTMLButtonElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const close = useCallback(() => setPosition(null), []);
  useOutsidePress([button, list], close, position !== null);

  return (
    <div className="model-picker-wrapper mode-picker-wrapper">
      <button
        type="button"
        ref={button}
        className="toolbar-btn mode-picker-btn"
        onClick={() => setPosition(position ? null : abovePosition(button.current))}
      >
        <Icon name={modeIcon(mode)} size={14} />
        <span>{modeLabel(mode)}</span>
      </button>
      {position && (
        <div className="model-picker-dropdown mode-picker-dropdown" ref={list} style={position}>
          {Object.values(CHAT_MODES).map((entry) => (
            <div
              key={entry.key}
              className={'model-picker-item' + (entry.key === mode ? ' active' : '')}
              onClick={() => {
                setPosition(null);
                onModeChange?.(entry.key);
              }}
            >
              <Icon name={entry.icon} size={14} />
              <span className="model-picker-label">{entry.label}</span>
              <span className="model-picker-provider">{entry.desc}</span>
              {entry.key === mode && <span className="model-picker-check">✓</span>}
            </div>
          ))}
        </div>
      )}
    </div>
  );
}
