import type { ContextTag } from '../../types/chat';
import { Icon } from '../shared/Icon';

export interface ContextTagsProps {
  tags: ContextTag[];
  onRemove: (id: string) => void;
}

export function ContextTags({ tags, onRemove }: ContextTagsProps) {
  return (
    <div className="context-tags">
      {tags.map((tag) => (
        <span key={tag.id} className="context-tag" title={tag.path}>
          <Icon name="file" size={12} />
          <span className="context-tag-name">{tag.name}</span>
          <button
            type="button"
            className="context-tag-remove"
            title="移除"
            onClick={() => onRemove(tag.id)}
          >
            <Icon name="close" size={10} />
          </button>
        </span>
      ))}
    </div>
  );
}
