import { ChoiceDialog } from '../shared';

export type CloseChoice = 'save' | 'discard' | 'cancel';

// Asked before a tab with unsaved edits closes. Escape and a click beside the box cancel.
export function CloseTabDialog({
  name,
  onChoose,
}: {
  name: string;
  onChoose: (c: CloseChoice) => void;
}) {
  return (
    <ChoiceDialog<CloseChoice>
      title="关闭文件"
      message={`“${name}”有未保存的更改，关闭前是否保存？`}
      choices={[
        { id: 'cancel', label: '取消' },
        { id: 'discard', label: '不保存' },
        { id: 'save', label: '保存', kind: 'ok' },
      ]}
      cancel="cancel"
      focus="save"
      className="close-tab-dialog"
      cancelOnOverlay
      onChoose={onChoose}
    />
  );
}
