// The current notification, inline in a status bar.
import { CircleAlert, CircleCheck, Info, TriangleAlert, X } from "lucide-react";
import { useToastStore, type ToastType } from "../../stores/toast";
import { DeferredTooltip } from "../../components/ui/deferred-popups";
import { cn } from "../../components/ui/cn";

const kLooks: Record<ToastType, { icon: typeof Info; icon_class: string; text: string }> = {
  success: { icon: CircleCheck, icon_class: "text-green-500", text: "text-foreground" },
  error: { icon: TriangleAlert, icon_class: "text-destructive", text: "text-destructive" },
  warning: { icon: CircleAlert, icon_class: "text-yellow-500", text: "text-yellow-500" },
  info: { icon: Info, icon_class: "text-muted-foreground", text: "text-muted-foreground" },
};

export function toastTooltip(message: string, description?: string): string {
  return description ? `${message} — ${description}` : message;
}

export function StatusToast() {
  const toast = useToastStore((s) => s.current);
  const dismiss = useToastStore((s) => s.dismiss);
  const pause = useToastStore((s) => s.pauseAutoDismiss);
  const resume = useToastStore((s) => s.resumeAutoDismiss);
  if (!toast) return null;
  const look = kLooks[toast.type];
  const Icon = look.icon;
  const isError = toast.type === "error";
  return (
    <div
      key={toast.id}
      data-testid="status-toast"
      data-type={toast.type}
      role={isError ? "alert" : undefined}
      aria-live={isError ? "assertive" : undefined}
      className={cn("group flex min-w-0 animate-toast-in items-center gap-1.5", look.text)}
      onMouseEnter={pause}
      onMouseLeave={resume}
    >
      <Icon className={cn("size-3 shrink-0", look.icon_class)} aria-hidden="true" />
      <DeferredTooltip content={toastTooltip(toast.message, toast.description)}>
        {/* The reason stays in sight, not only in the tooltip: a bare "... failed" tells nothing. */}
        <span className="truncate">
          <span>{toast.message}</span>
          {toast.description && <span className="opacity-75" data-testid="status-toast-description"> — {toast.description}</span>}
        </span>
      </DeferredTooltip>
      {toast.action && (
        <button type="button" className="shrink-0 underline" onClick={toast.action.onClick}>
          {toast.action.label}
        </button>
      )}
      <button
        type="button"
        aria-label="Dismiss notification"
        className="invisible shrink-0 group-hover:visible"
        onClick={dismiss}
      >
        <X className="size-3" aria-hidden="true" />
      </button>
    </div>
  );
}
