# The few names of Houdini's module that scripts run by the fake hython reach for.
def applicationVersionString():
    return "20.5.0"

class hda:
    @staticmethod
    def reloadFile(path):
        return None
