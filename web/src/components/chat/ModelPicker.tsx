import { useCallback, useRef, useState, type CSSProperties } from 'react';
import type { ModelChoice } from '../../types/chat';
import { Icon } from '../shared/Icon';
import { choiceLabel } from './modelChoices';
import { abovePosition } from './popupPosition';
import { useOutsidePress } from './useOutsidePress';

export interface ModelPickerProps {
  choices: ModelChoice[];
  chosenId: string;
  onPick: (id: string) => void;
}

export function ModelPicker({ choices, chosenId, onPick }: ModelPickerProps) {
  const [position, setPosition] = useState<CSSProperties | null>(null);
  const button = useRef<HTMLButtonElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const close = useCallback(() => setPosition(null), []);
  useOutsidePress([button, list], close, position !== null);
  const chosen = choices.find((choice) => choice.id === chosenId);

  return (
    <div className="model-picker-wrapper">
      <button
        type="button"
        ref={button}
        className="model-picker-btn"
        onClick={() => setPosition(position ? null : abovePosition(button.current))}
      >
        <span>{chosen ? choiceLabel(chosen) : '选择模型'}</span>
        <Icon name="chevron-down" size={12} />
      </button>
      {position && (
        <div className="model-picker-dropdown" ref={list} style={position}>
          {choices.length === 0 && <div className="model-picker-empty">暂无可用模型</div>}
          {choices.map((choice) => (
            <div
              key={choice.id}
              className={'model-picker-item' + (choice.id === chosenId ? ' active' : '')}
              onClick={() => {
                setPosition(null);
                onPick(choice.id);
              }}
            >
              <span className="model-picker-label">{choiceLabel(choice)}</span>
              <span className="model-picker-provider">{choice.name}</span>
              {choice.id === chosenId && <span className="model-picker-check">✓</span>}
            </div>
          ))}
        </div>
      )}
    </div>
  );
}
