import { fireEvent, render, screen } from '@testing-library/react';
import { expect, it, vi } from 'vitest';
import { ConfirmDialog } from './ConfirmDialog';

function renderDialog(danger = false) {
  const onConfirm = vi.fn();
  const onCancel = vi.fn();
  render(
    <ConfirmDialog
      title="删除文件"
      message="确定删除 a.txt？"
      danger={danger}
      onConfirm={onConfirm}
      onCancel={onCancel}
    />,
  );
  return { onConfirm, onCancel };
}

it('focuses confirm, cancels first in order, and marks danger', () => {
  const { onConfirm } = renderDialog(true);
  const buttons = screen.getAllByRole('button');
  expect(buttons.map((b) => b.textContent)).toEqual(['取消', '确认']);
  expect(buttons[1]).toHaveFocus();
  expect(buttons[1]).toHaveClass('danger');
  fireEvent.click(buttons[1]);
  expect(onConfirm).toHaveBeenCalledTimes(1);
});

it('cancels on Escape and on the overlay, not on a click inside the box', () => {
  const { onCancel, onConfirm } = renderDialog();
  fireEvent.click(screen.getByText('确定删除 a.txt？'));
  expect(onCancel).not.toHaveBeenCalled();
  fireEvent.keyDown(document, { key: 'Escape' });
  fireEvent.click(document.querySelector('.confirm-overlay')!);
  expect(onCancel).toHaveBeenCalledTimes(2);
  expect(onConfirm).not.toHaveBeenCalled();
});
