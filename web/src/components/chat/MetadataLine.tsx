import { memo } from 'react';
import type { MessageMetadata } from '../../store/messageContents';

export interface MetadataLineProps {
  metadata?: MessageMetadata;
}

function Item({ label, value }: { label: string; value: string }) {
  return (
    <span className="metadata-item">
      <span className="metadata-label">{label}</span>
      <span className="metadata-value">{value}</span>
    </span>
  );
}

// A value of 0 is present and shown.
export const MetadataLine = memo(function MetadataLine({ metadata }: MetadataLineProps) {
  if (!metadata) return null;
  const { modelName, totalTokens, elapsedMs } = metadata;
  return (
    <div className="message-metadata">
      {typeof modelName === 'string' && modelName !== '' && (
        <Item label="模型:" value={modelName} />
      )}
      {totalTokens != null && <Item label="Token:" value={String(totalTokens)} />}
      {elapsedMs != null && <Item label="耗时:" value={elapsedMs + 'ms'} />}
    </div>
  );
});
