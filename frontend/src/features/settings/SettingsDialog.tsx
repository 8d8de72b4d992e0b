// The settings dialog of the user menu. It stays mounted with the shell; the selected tab
// survives closing and reopening.
import { Bell, Download, Shield, Settings as SettingsIcon, Terminal, User, X } from "lucide-react";
import * as DialogPrimitive from "@radix-ui/react-dialog";
import { useState } from "react";
import { AccountTab } from "./AccountTab";
import { GeneralTab } from "./GeneralTab";
import { HoudiniTab } from "./HoudiniTab";
import { NotificationsTab, PrivacyTab } from "./SimpleTabs";
import { UpdatesTab } from "./UpdatesTab";
import { Dialog, DialogContent, DialogTitle } from "../../components/ui/dialog";
import { cn } from "../../components/ui/cn";
import { useUpdateStore } from "../../stores/update";

type SettingsTab = "general" | "account" | "houdini" | "notifications" | "privacy" | "updates";

const kTabs: Array<{ id: SettingsTab; label: string; icon: typeof Download }> = [
  { id: "general", label: "General", icon: SettingsIcon },
  { id: "account", label: "Account", icon: User },
  { id: "houdini", label: "Houdini", icon: Terminal },
  { id: "notifications", label: "Notifications", icon: Bell },
  { id: "privacy", label: "Privacy & Security", icon: Shield },
  { id: "updates", label: "Updates", icon: Download },
];

export function SettingsDialog({ open, onOpenChange }: { open: boolean; onOpenChange: (open: boolean) => void }) {
  const [tab, setTab] = useState<SettingsTab>("general");
  const updateDot = useUpdateStore((s) => ["available", "downloaded", "ready"].includes(s.phase));
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent hideClose aria-describedby={undefined} className="flex h-[80vh] max-w-[min(768px,calc(100vw-2rem))] gap-0 p-0">
        <div className="flex w-48 shrink-0 flex-col gap-1 border-r p-3">
          <div className="mb-2 flex items-center justify-between">
            <DialogTitle className="text-base">Settings</DialogTitle>
            <DialogPrimitive.Close className="rounded-sm opacity-70 hover:opacity-100">
              <X className="size-4" aria-hidden="true" />
              <span className="sr-only">Close</span>
            </DialogPrimitive.Close>
          </div>
          <div role="tablist" aria-orientation="vertical" className="flex flex-col gap-1">
            {kTabs.map(({ id, label, icon: Icon }) => (
              <button
                key={id}
                type="button"
                role="tab"
                aria-selected={tab === id}
                onClick={() => setTab(id)}
                className={cn(
                  "flex items-center gap-2 rounded-md px-2 py-1.5 text-sm",
                  tab === id ? "bg-accent text-foreground" : "text-muted-foreground hover:bg-accent/50",
                )}
              >
                <Icon className="size-4" aria-hidden="true" />
                {label}
                {id === "updates" && updateDot && <span className="ml-auto size-1.5 rounded-full bg-primary" />}
              </button>
            ))}
          </div>
        </div>
        <div role="tabpanel" className="min-w-0 flex-1 overflow-y-auto p-4">
          {open && tab === "general" && <GeneralTab />}
          {open && tab === "account" && <AccountTab onSignedOut={() => onOpenChange(false)} />}
          {open && tab === "houdini" && <HoudiniTab />}
          {open && tab === "notifications" && <NotificationsTab />}
          {open && tab === "privacy" && <PrivacyTab />}
          {open && tab === "updates" && <UpdatesTab />}
        </div>
      </DialogContent>
    </Dialog>
  );
}
