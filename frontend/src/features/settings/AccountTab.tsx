// Settings > Account: the signed-in profile and signing out.
import { Badge } from "../../components/ui/badge";
import { Button } from "../../components/ui/button";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "../../components/ui/card";
import { reportUiError } from "../../stores/report";
import { displayIdentity, useAuth } from "../../stores/auth-context";
import { EntityAvatar } from "../../components/EntityAvatar";

export function AccountTab({ onSignedOut }: { onSignedOut: () => void }) {
  const { profile, logout } = useAuth();
  const identity = displayIdentity(profile);
  const signOut = async () => {
    try {
      await logout();
      onSignedOut();
    } catch (error) {
      reportUiError("Logout failed", error);
    }
  };
  return (
    <Card>
      <CardHeader>
        <CardTitle>Brackenfold Account</CardTitle>
        <CardDescription>Manage your Brackenfold account and profile</CardDescription>
      </CardHeader>
      <CardContent className="flex flex-col gap-4">
        {profile ? (
          <>
            <div className="flex items-center gap-4">
              <EntityAvatar entityId={identity.entityId} pictureUrl={identity.picture} size={64} />
              <div className="min-w-0">
                <div className="flex items-center gap-2 font-medium">
                  {identity.displayName ?? identity.email}
                  {profile.isCreator === true && <Badge>Creator</Badge>}
                </div>
                <div className="text-sm text-muted-foreground">{profile.email}</div>
              </div>
            </div>
            {profile.bio && (
              <div>
                <div className="text-sm font-medium">Bio</div>
                <p className="text-sm text-muted-foreground">{profile.bio}</p>
              </div>
            )}
            <Button variant="outline" className="w-full" onClick={() => void signOut()}>
              Sign Out
            </Button>
          </>
        ) : (
          <div className="flex flex-col gap-2">
            <div className="font-medium">Not signed in</div>
            <div className="text-sm text-muted-foreground">Sign in to sync your projects and settings</div>
            <Button variant="outline" disabled>
              Sign In to Brackenfold
            </Button>
          </div>
        )}
      </CardContent>
    </Card>
  );
}
