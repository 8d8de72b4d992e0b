// One image of a project in the editor: its preview with a clear button, or a wide dashed
// button that picks (and crops) an image; a file dragged over it is highlighted.
import { ImagePlus, X } from "lucide-react";
import type { DragEvent } from "react";
import { Spinner } from "../../../components/ui/spinner";
import { cn } from "../../../components/ui/cn";

export type ImageFieldProps = {
  label: string;
  description: string;
  url: string;
  previewSrc: string | null;
  isUploading: boolean;
  isDraggingOver: boolean;
  drafted?: boolean;
  previewClassName: string;
  replaceLabel: string;
  pickLabel: string;
  dragHandlers: {
    onDragEnter: (event: DragEvent) => void;
    onDragOver: (event: DragEvent) => void;
    onDragLeave: (event: DragEvent) => void;
    onDrop: (event: DragEvent) => void;
  };
  onPick: () => void;
  onClear: () => void;
};

export function ImageField(props: ImageFieldProps) {
  const { label, description, url, previewSrc, isUploading, isDraggingOver } = props;
  return (
    <div
      className={cn("space-y-1.5 rounded-md", props.drafted && "border-l-2 border-yellow-500 pl-2")}
      {...props.dragHandlers}
    >
      <div className="text-sm font-medium">{label}</div>
      <p className="text-xs text-muted-foreground">{description}</p>
      {url ? (
        <div
          className={cn(
            "relative overflow-hidden rounded-md border",
            isDraggingOver && "ring-2 ring-primary",
            props.previewClassName,
          )}
        >
          {previewSrc ? (
            <img src={previewSrc} alt={`${label} preview`} className="size-full object-cover" />
          ) : (
            <div className="size-full bg-muted" aria-hidden="true" />
          )}
          {isDraggingOver && (
            <div className="absolute inset-0 flex items-center justify-center bg-background/70 text-sm">
              {props.replaceLabel}
            </div>
          )}
          <button
            type="button"
            aria-label={`Remove ${label.toLowerCase()}`}
            className="absolute top-1.5 right-1.5 rounded-full bg-background/80 p-1 hover:bg-background"
            onClick={props.onClear}
          >
            <X className="size-3.5" />
          </button>
        </div>
      ) : (
        <button
          type="button"
          disabled={isUploading}
          onClick={props.onPick}
          className={cn(
            "flex h-16 w-full items-center justify-center gap-2 rounded-md border border-dashed text-sm",
            "text-muted-foreground hover:bg-accent disabled:opacity-60",
            isDraggingOver && "border-primary bg-accent",
          )}
        >
          {isUploading ? (
            <>
              <Spinner className="size-4" /> Uploading...
            </>
          ) : isDraggingOver ? (
            <> Drop image here</>
          ) : (
            <>
              <ImagePlus className="size-4" aria-hidden="true" />
              {props.pickLabel}
            </>
          )}
        </button>
      )}
    </div>
  );
}
