import type { InputAttachment } from '../../types/chat';
import { Icon } from '../shared/Icon';

export interface AttachmentPreviewProps {
  attachments: InputAttachment[];
  onRemove: (id: string) => void;
}

export function AttachmentPreview({ attachments, onRemove }: AttachmentPreviewProps) {
  return (
    <div className="attachment-preview">
      {attachments.map((attachment) => (
        <div key={attachment.id} className={'attachment-item ' + attachment.type}>
          {attachment.type === 'image' ? (
            <img className="attachment-thumb" src={attachment.content} alt={attachment.name} />
          ) : (
            <Icon name="file" size={16} />
          )}
          <span className="attachment-name" title={attachment.path ?? attachment.name}>
            {attachment.name}
          </span>
          <button
            type="button"
            className="attachment-remove"
            title="移除"
            onClick={() => onRemove(attachment.id)}
          >
            <Icon name="close" size={10} />
          </button>
        </div>
      ))}
    </div>
  );
}
