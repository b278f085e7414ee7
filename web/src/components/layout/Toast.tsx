import type { ToastState } from '../../types/toast';

export function Toast({ toast }: { toast: ToastState | null }) {
  if (!toast) return null;
  return (
    <div key={toast.key} className="toast-message" role="status">
      {toast.text}
    </div>
  );
}
