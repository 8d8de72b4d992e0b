// The update prompt's dialog; UpdatePromptDialog decides when it opens and what its buttons do.
import { Download, RotateCw } from "lucide-react";
import {
  AlertDialog,
  AlertDialogContent,
  AlertDialogDescription,
  AlertDialogFooter,
  AlertDialogHeader,
  AlertDialogTitle,
} from "../../components/ui/alert-dialog";
import { Button } from "../../components/ui/button";
import { Spinner } from "../../components/ui/spinner";

export function UpdatePrompt({
  open,
  version,
  downloaded,
  releaseNotes,
  installing,
  onDismiss,
  onInstall,
}: {
  open: boolean;
  version: string;
  /** Downloaded but not yet installed, rather than installed and waiting for the restart. */
  downloaded: boolean;
  releaseNotes: string | null;
  installing: boolean;
  onDismiss: () => void;
  onInstall: () => void;
}) {
  return (
    <AlertDialog open={open} onOpenChange={(open) => !open && !installing && onDismiss()}>
      <AlertDialogContent
        onEscapeKeyDown={(event) => {
          event.preventDefault();
          if (!installing) onDismiss();
        }}
      >
        <AlertDialogHeader>
          <AlertDialogTitle className="flex items-center gap-2">
            <Download className="size-5" aria-hidden="true" />
            Update ready to install
          </AlertDialogTitle>
          <AlertDialogDescription asChild>
            <div className="flex flex-col gap-2">
              <p>
                Brackenfold Desktop <span className="font-medium text-foreground">{version}</span> has
                been downloaded.{" "}
                {downloaded ? "Restart to install it." : "Restart to start using it."}
              </p>
              <p className="text-sm">The restart takes a few seconds. Any Houdini sessions you have open keep running.</p>
            </div>
          </AlertDialogDescription>
        </AlertDialogHeader>
        {releaseNotes && (
          <div className="max-h-40 overflow-y-auto rounded-md border p-2 text-xs whitespace-pre-wrap text-muted-foreground">
            {releaseNotes}
          </div>
        )}
        <AlertDialogFooter>
          <Button variant="outline" disabled={installing} onClick={onDismiss}>
            Later
          </Button>
          <Button disabled={installing} onClick={onInstall}>
            {installing ? <Spinner size="md" label="Installing..." /> : (
              <>
                <RotateCw aria-hidden="true" />
                Install and restart
              </>
            )}
          </Button>
        </AlertDialogFooter>
      </AlertDialogContent>
    </AlertDialog>
  );
}
