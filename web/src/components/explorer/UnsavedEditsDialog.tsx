import { ChoiceDialog } from '../shared';

export type UnsavedChoice = 'save' | 'discard' | 'cancel';

export interface UnsavedEditsDialogProps {
  names: string[];
  // Deleting has nothing to save to: it offers discarding or keeping only, and keeping has the
  // focus.
  purpose: 'close' | 'delete';
  onChoose: (choice: UnsavedChoice) => void;
}

const SHOWN_NAMES = 5;

function listOf(names: string[]): string {
  const shown = names.slice(0, SHOWN_NAMES).join('、');
  return names.length > SHOWN_NAMES ? `${shown} 等 ${names.length} 个文件` : shown;
}

export function UnsavedEditsDialog({ names, purpose, onChoose }: UnsavedEditsDialogProps) {
  const closing = purpose === 'close';
  return (
    <ChoiceDialog<UnsavedChoice>
      title="未保存的更改"
      message={
        closing
          ? `${listOf(names)} 有未保存的更改。关闭前要保存吗？`
          : `${listOf(names)} 有未保存的更改，删除后这些更改将丢失。仍要删除吗？`
      }
      choices={
        closing
          ? [
              { id: 'cancel', label: '取消' },
              { id: 'discard', label: '不保存' },
              { id: 'save', label: '全部保存', kind: 'ok' },
            ]
          : [
              { id: 'cancel', label: '取消' },
              { id: 'discard', label: '删除', kind: 'danger' },
            ]
      }
      cancel="cancel"
      focus={closing ? 'save' : 'cancel'}
      className="unsaved-edits-dialog"
      onChoose={onChoose}
    />
  );
}
