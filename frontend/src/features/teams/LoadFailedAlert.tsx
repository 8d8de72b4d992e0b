// A list that could not be loaded says so, with the reason and a retry, instead of passing for
// an empty one.
import { Alert } from "../../components/ui/alert";
import { Button } from "../../components/ui/button";

export function LoadFailedAlert({ title, reason, onRetry }: { title: string; reason: string; onRetry: () => void }) {
  return (
    <Alert variant="error" title={title} className="mb-3">
      <p>{reason}</p>
      <Button variant="outline" size="sm" className="mt-2" onClick={onRetry}>
        Try again
      </Button>
    </Alert>
  );
}
