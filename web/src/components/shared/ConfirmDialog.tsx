import { ChoiceDialog } from './ChoiceDialog';

export interface ConfirmDialogProps {
  title: string;
  message: string;
  confirmLabel?: string;
  cancelLabel?: string;
  danger?: boolean;
  onConfirm?: () => void;
  onCancel?: () => void;
}

export function ConfirmDialog({
  title,
  message,
  confirmLabel = '确认',
  cancelLabel = '取消',
  danger = false,
  onConfirm,
  onCancel,
}: ConfirmDialogProps) {
  return (
    <ChoiceDialog
      title={title}
      message={message}
      choices={[
        { id: 'cancel', label: cancelLabel },
        { id: 'confirm', label: confirmLabel, kind: danger ? 'danger' : 'ok' },
      ]}
      cancel="cancel"
      focus="confirm"
      cancelOnOverlay
      onChoose={(c) => (c === 'confirm' ? onConfirm?.() : onCancel?.())}
    />
  );
}
