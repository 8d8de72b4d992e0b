// Shared components: the behaviour their views count on.
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, expect, test, vi } from "vitest";
import { Button } from "../../src/components/ui/button";
import { ConfirmDialog } from "../../src/components/ui/confirm-dialog";
import { Progress } from "../../src/components/ui/progress";
import { Switch } from "../../src/components/ui/switch";

afterEach(cleanup);

test("a ConfirmDialog without description or content shows its title and two buttons", () => {
  render(<ConfirmDialog open onOpenChange={() => undefined} title="Delete project?" onConfirm={() => undefined} />);
  const dialog = screen.getByRole("alertdialog");
  expect(dialog.textContent).toBe("Delete project?CancelConfirm");
});

test("a pending ConfirmDialog disables both buttons and shows the pending label", () => {
  render(
    <ConfirmDialog open pending destructive onOpenChange={() => undefined} title="T" confirmLabel="Delete" onConfirm={() => undefined} />,
  );
  expect(screen.getByRole("button", { name: "Delete..." }).hasAttribute("disabled")).toBe(true);
  expect(screen.getByRole("button", { name: "Cancel" }).hasAttribute("disabled")).toBe(true);
});

test("a disabled button takes no clicks", () => {
  const onClick = vi.fn();
  render(<Button disabled onClick={onClick}>Go</Button>);
  fireEvent.click(screen.getByRole("button", { name: "Go" }));
  expect(onClick).not.toHaveBeenCalled();
});

test("a switch reports its state and flips", () => {
  const onChange = vi.fn();
  render(<Switch checked={false} onCheckedChange={onChange} aria-label="Auto" />);
  const control = screen.getByRole("switch", { name: "Auto" });
  expect(control.getAttribute("aria-checked")).toBe("false");
  fireEvent.click(control);
  expect(onChange).toHaveBeenCalledWith(true);
});

test("progress over its maximum is full and negative empty", () => {
  render(
    <>
      <Progress value={150} />
      <Progress value={-3} />
    </>,
  );
  const [over, under] = screen.getAllByRole("progressbar");
  expect((over.firstChild as HTMLElement).style.width).toBe("100%");
  expect((under.firstChild as HTMLElement).style.width).toBe("0%");
  expect(over.getAttribute("aria-valuemax")).toBe("100");
});
